* Hock-Schittkowski 28
Variables x1, x2, x3, obj;
Equations defobj, lin;
defobj.. obj =e= sqr(x1 + x2) + sqr(x2 + x3);
lin.. x1 + 2*x2 + 3*x3 =e= 1;
x1.l = -4; x2.l = 1; x3.l = 1;
Model hs28 / all /;
Solve hs28 using nlp minimizing obj;
