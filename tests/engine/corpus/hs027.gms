* Hock-Schittkowski 27, objective row written by a converter
Variables  objvar, x1, x2, x3;
Equations  e1, e2;
e1.. -(0.01*sqr(x1 - 1) + sqr(x2 - sqr(x1))) + objvar =E= 0;
e2.. x1 + sqr(x3) =E= -1;
x1.l = 2; x2.l = 2; x3.l = 2;
Model m / all /;
m.limrow = 0; m.limcol = 0; m.scaleopt = 1;
Solve m using NLP minimizing objvar;
