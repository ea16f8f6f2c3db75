* Rosen-Suzuki problem (Hock-Schittkowski 43)
Variables x1, x2, x3, x4, f;
Equations obj, g1, g2, g3;
obj.. f =e= sqr(x1) + sqr(x2) + 2*sqr(x3) + sqr(x4) - 5*x1 - 5*x2 - 21*x3 + 7*x4;
g1.. 8 - sqr(x1) - sqr(x2) - sqr(x3) - sqr(x4) - x1 + x2 - x3 + x4 =g= 0;
g2.. 10 - sqr(x1) - 2*sqr(x2) - sqr(x3) - 2*sqr(x4) + x1 + x4 =g= 0;
g3.. 5 - 2*sqr(x1) - sqr(x2) - sqr(x3) - 2*x1 + x2 + x4 =g= 0;
Model rosen / all /;
Solve rosen using nlp minimizing f;
Display x1.l, x2.l, x3.l, x4.l;
