$title Extended Rosenbrock function over a set, with a lead
$set n 10
Set i / 1*%n% /;
Variables x(i), f;
x.l(i) = -1.2;
Equation defobj;
defobj.. f =e= 1 + sum(i$(ord(i) < card(i)), 100*sqr(x(i+1) - sqr(x(i))) + sqr(1 - x(i)));
Model genrose / all /;
Solve genrose using nlp minimizing f;
