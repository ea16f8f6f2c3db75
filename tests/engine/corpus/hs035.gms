* Hock-Schittkowski 35 (a convex QP), as a QCP
Variables x1, x2, x3, obj;
Positive Variables x1, x2, x3;
Equations defobj, lin;
defobj.. obj =e= 9 - 8*x1 - 6*x2 - 4*x3 + 2*sqr(x1) + 2*sqr(x2) + sqr(x3)
               + 2*x1*x2 + 2*x1*x3;
lin.. x1 + x2 + 2*x3 =l= 3;
x1.l = 0.5; x2.l = 0.5; x3.l = 0.5;
Model hs35 / all /;
Solve hs35 using qcp minimizing obj;
