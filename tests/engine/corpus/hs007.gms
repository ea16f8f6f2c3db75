* Hock-Schittkowski 7: min log(1 + x1^2) - x2  s.t.  (1 + x1^2)^2 + x2^2 = 4
Variables x1, x2, f;
Equations obj, c1;
obj.. f =e= log(1 + sqr(x1)) - x2;
c1..  sqr(1 + sqr(x1)) + sqr(x2) =e= 4;
x1.l = 2; x2.l = 2;
Model hs7 /obj, c1/;
Solve hs7 using nlp minimizing f;
Display f.l;
