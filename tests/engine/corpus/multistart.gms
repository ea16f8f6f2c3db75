$title Hock-Schittkowski 35 from random starts, keeping the best
Set s 'starts' / s1*s5 /;
Scalar best / inf /;
Variables x1, x2, x3, obj;
Positive Variables x1, x2, x3;
Equations defobj, lin;
defobj.. obj =e= 9 - 8*x1 - 6*x2 - 4*x3 + 2*sqr(x1) + 2*sqr(x2) + sqr(x3)
               + 2*x1*x2 + 2*x1*x3;
lin.. x1 + x2 + 2*x3 =l= 3;
Model hs35 / all /;
option seed = 1001;
loop(s,
  x1.l = uniform(0, 2); x2.l = uniform(0, 2); x3.l = uniform(0, 1);
  solve hs35 using nlp minimizing obj;
  if (hs35.modelstat <= 2 and obj.l < best, best = obj.l;);
);
display best;
