* Hock-Schittkowski 10 from several starting points, with the results written to a file
Set k / 1*3 /;
Parameter s1(k) / 1 -10, 2 0, 3 5 /, s2(k) / 1 10, 2 1, 3 -2 /;
Parameter result(k);
Variables x1, x2, z;
Equations fdef, g1;
fdef.. z =e= x1 - x2;
g1..   -3*sqr(x1) + 2*x1*x2 - sqr(x2) + 1 =g= 0;
Model hs10 /all/;
File res / 'hs10_starts.txt' /;
put res;
loop(k,
  x1.l = s1(k); x2.l = s2(k);
  solve hs10 using nlp minimizing z;
  result(k) = z.l;
  put k.tl:4, z.l:12:6 /;
);
putclose res;
display result;
