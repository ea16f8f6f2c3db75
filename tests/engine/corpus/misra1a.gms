$title Misra1a: nonlinear least squares on a data set of the NIST reference collection
* y = b1 * (1 - exp(-b2 * x)), first start of the reference (b1 = 500, b2 = 1E-4)
Set i 'observations' / 1*14 /;
Parameter x(i) /
 1  77.6,  2 114.9,  3 141.1,  4 190.8,  5 239.9,  6 289.0,  7 332.8
 8 378.4,  9 434.8, 10 477.3, 11 536.8, 12 593.1, 13 689.1, 14 760.0 /;
Parameter y(i) /
 1 10.07,  2 14.73,  3 17.94,  4 23.93,  5 29.61,  6 35.18,  7 40.02
 8 44.82,  9 50.76, 10 55.05, 11 61.01, 12 66.40, 13 75.47, 14 81.78 /;
Variables b1, b2, sse;
b1.l = 500; b2.l = 1e-4;
Equation fit 'sum of squared residuals';
fit.. sse =e= sum(i, sqr(y(i) - b1*(1 - exp(-b2*x(i)))));
Model misra / fit /;
misra.optfile = 1;
Solve misra using nlp minimizing sse;
Display b1.l, b2.l, sse.l;
