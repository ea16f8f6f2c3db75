* Hock-Schittkowski 22
Variables x1, x2, obj;
Equations defobj, c1, c2;
defobj.. obj =e= sqr(x1 - 2) + sqr(x2 - 1);
c1.. -x1 - x2 + 2 =g= 0;
c2.. -sqr(x1) + x2 =g= 0;
x1.l = 2; x2.l = 2;
Model hs22 /all/;
Solve hs22 using nlp minimizing obj;
