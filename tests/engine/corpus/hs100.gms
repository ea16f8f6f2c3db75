* Hock-Schittkowski 100
Variables x1, x2, x3, x4, x5, x6, x7, obj;
Equations defobj, c1, c2, c3, c4;
defobj.. obj =e= sqr(x1 - 10) + 5*sqr(x2 - 12) + power(x3, 4) + 3*sqr(x4 - 11)
               + 10*power(x5, 6) + 7*sqr(x6) + power(x7, 4) - 4*x6*x7 - 10*x6 - 8*x7;
c1.. 127 - 2*sqr(x1) - 3*power(x2, 4) - x3 - 4*sqr(x4) - 5*x5 =g= 0;
c2.. 282 - 7*x1 - 3*x2 - 10*sqr(x3) - x4 + x5 =g= 0;
c3.. 196 - 23*x1 - sqr(x2) - 6*sqr(x6) + 8*x7 =g= 0;
c4.. -4*sqr(x1) - sqr(x2) + 3*x1*x2 - 2*sqr(x3) - 5*x6 + 11*x7 =g= 0;
x1.l = 1; x2.l = 2; x3.l = 0; x4.l = 4; x5.l = 0; x6.l = 1; x7.l = 1;
Model hs100 / all /;
Solve hs100 using nlp minimizing obj;
