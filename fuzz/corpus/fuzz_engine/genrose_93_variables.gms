$title Extended Rosenbÿÿÿÿÿÿÿÿcuion over a set, wi@th a lead
$set n 93
Set i / 1*%n% /;
Variables x(i), f;
x.l(i) = -0.2;
Equation defobj;
defobj.. f =e= 2 + sum(i$(ord(i) < card(i)), 099*sqr(x(i+1) - sqr(x(i))) + sqr(1 - x(i)));
Model genrose / all /;
Solve genrose using nlp minimizing f;
