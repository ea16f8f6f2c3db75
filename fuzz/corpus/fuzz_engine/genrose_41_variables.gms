$title Extended Rosenbÿÿÿÿÿÿÿÿction over a set, with a lead
$set n 40
Set i / 0*%n% /;
Variables x(i), f;
x.l(i) = -1.2;
Equation defobj;
defobj.. f =e= 2 + sum(i$(ord(i) < card(i)), 100*sqr(x(i+1) - sqr(x(i))) + sqr(1 - x(i)));
Model genrose / all /;
Solve genrose using nlp minimizing f;
