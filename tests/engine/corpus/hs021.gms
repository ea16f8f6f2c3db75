* Hock-Schittkowski 21, with bounds and a linear constraint
Variables x1, x2, obj;
x1.lo = 2;   x1.up = 50;
x2.lo = -50; x2.up = 50;
x1.l = -1;   x2.l = -1;
Equations defobj, lin;
defobj.. obj =e= 0.01*sqr(x1) + sqr(x2) - 100;
lin..    10*x1 - x2 =g= 10;
Model hs21 / all /;
Solve hs21 using qcp minimizing obj;
