$eolcom //
* Hock-Schittkowski 10
Variables x1, x2, z;
Equations fdef, g1;
fdef.. z =e= x1 - x2;                                    // objective
g1..   -3*sqr(x1) + 2*x1*x2 - sqr(x2) + 1 =g= 0;         // inequality
x1.l = -10; x2.l = 10;                                   // standard start
Model hs10 /all/;
solve hs10 minimizing z using nlp;
