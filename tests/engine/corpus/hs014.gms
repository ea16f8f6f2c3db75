* Hock-Schittkowski 14: optimum 9 - 2.875 sqrt(7)
Free Variable obj;
Variables x1, x2;
Equations o, eq1, in1;
o..   obj =e= sqr(x1 - 2) + sqr(x2 - 1);
eq1.. x1 - 2*x2 + 1 =e= 0;
in1.. -sqr(x1)/4 - sqr(x2) + 1 =g= 0;
x1.l = 2; x2.l = 2;
Model hs14 / all /;
Solve hs14 using nlp minimizing obj;
Scalar expected / 1.3934649806 /;
Display obj.l, expected;
