* Hock-Schittkowski 48
Variables x1, x2, x3, x4, x5, obj;
Equations defobj, c1, c2;
defobj.. obj =e= sqr(x1 - 1) + sqr(x2 - x3) + sqr(x4 - x5);
c1.. x1 + x2 + x3 + x4 + x5 =e= 5;
c2.. x3 - 2*(x4 + x5) =e= -3;
x1.l = 3; x2.l = 5; x3.l = -3; x4.l = 2; x5.l = -2;
Model hs48 / all /;
Solve hs48 using nlp minimizing obj;
