* A free row (=n=) kept for reporting, as some generated models have
Variables x, y, z;
Equations obj, report;
obj.. z =e= sqr(x - 1) + sqr(y - 2);
report.. x + y =n= 0;
Model m / all /;
Solve m using nlp minimizing z;
