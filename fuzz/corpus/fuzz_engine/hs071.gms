* Hock-Schittkowski 71
Variables x1, x2, x3, x4, obj;
x1.lo = 1; x2.lo = 1; x3.lo = 1; x4.lo = 1;
x1.up = 5; x2.up = 5; x3.up = 5; x4.up = 5;
x1.l = 1; x2.l = 5; x3.l = 5; x4.l = 1;
Equations defobj, prodcon, sumsq;
defobj.. obj =e= x1*x4*(x1 + x2 + x3) + x3;
prodcon.. x1*x2*x3*x4 =g= 25;
sumsq.. sqr(x1) + sqr(x2) + sqr(x3) + sqr(x4) =e= 40;
Model hs71 / all /;
option nlp = ipopt;
Solve hs71 using nlp minimizing obj;
if (hs71.modelstat > %modelStat.locallyOptimal%, abort "hs71 not solved";);
