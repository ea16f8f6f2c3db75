* Hock-Schittkowski 65
Variables x1, x2, x3, obj;
x1.lo = -4.5; x1.up = 4.5;
x2.lo = -4.5; x2.up = 4.5;
x3.lo = -5;   x3.up = 5;
x1.l = -5; x2.l = 5; x3.l = 0;
Equations defobj, ball;
defobj.. obj =e= sqr(x1 - x2) + sqr(x1 + x2 - 10)/9 + sqr(x3 - 5);
ball.. 48 - sqr(x1) - sqr(x2) - sqr(x3) =g= 0;
Model hs65 / all /;
Solve hs65 using nlp minimizing obj;
