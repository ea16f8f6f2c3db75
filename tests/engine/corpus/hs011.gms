$set start1 4.9
$set start2 0.1
* Hock-Schittkowski 11
Variables x1, x2, z;
Equations fdef, g1;
fdef.. z =e= sqr[x1 - 5] + sqr(x2) - 25;
g1..   -sqr(x1) + x2 =g= 0;
x1.l = %start1%; x2.l = %start2%;
Model hs11 /all/;
solve hs11 using nlp minimizing z;
