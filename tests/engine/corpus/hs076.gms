* Hock-Schittkowski 76 (a QP with linear constraints)
Positive Variables x1, x2, x3, x4;
Variable obj;
Equations defobj, c1, c2, c3;
defobj.. obj =e= sqr(x1) + 0.5*sqr(x2) + sqr(x3) + 0.5*sqr(x4) - x1*x3 + x3*x4
               - x1 - 3*x2 + x3 - x4;
c1.. x1 + 2*x2 + x3 + x4 =l= 5;
c2.. 3*x1 + x2 + 2*x3 - x4 =l= 4;
c3.. x2 + 4*x3 =g= 1.5;
x1.l = 0.5; x2.l = 0.5; x3.l = 0.5; x4.l = 0.5;
Model hs76 / all /;
Solve hs76 using qcp minimizing obj;
