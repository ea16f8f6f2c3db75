$title Hock-Schittkowski problem 1 (Rosenbrock's function with a bound)
$ontext
  min 100 (x2 - x1^2)^2 + (1 - x1)^2   subject to  x2 >= -1.5
  start (-2, 1); optimum 0 at (1, 1).
$offtext
Variables x1, x2, obj;
x2.lo = -1.5;
x1.l = -2; x2.l = 1;
Equation defobj 'objective';
defobj.. obj =e= 100*sqr(x2 - sqr(x1)) + sqr(1 - x1);
Model hs1 / all /;
option nlp = conopt;
solve hs1 using nlp minimizing obj;
display x1.l, x2.l, obj.l;
