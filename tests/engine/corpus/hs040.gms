* Hock-Schittkowski 40, maximising the product
Variables x1, x2, x3, x4, prod4;
Equations defobj, c1, c2, c3;
defobj.. prod4 =e= x1*x2*x3*x4;
c1.. power(x1, 3) + sqr(x2) =e= 1;
c2.. sqr(x1)*x4 - x3 =e= 0;
c3.. sqr(x4) - x2 =e= 0;
x1.l = 0.8; x2.l = 0.8; x3.l = 0.8; x4.l = 0.8;
Model hs40 / all /;
Solve hs40 maximizing prod4 using nlp;
