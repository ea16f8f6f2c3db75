$title DanWood: y = b1 * x ** b2 (NIST reference data set)
Set i / 1*6 /;
Parameter x(i) / 1 1.309, 2 1.471, 3 1.490, 4 1.565, 5 1.611, 6 1.680 /
          y(i) / 1 2.138, 2 3.421, 3 3.597, 4 4.340, 5 4.882, 6 5.660 /;
Positive Variable b1;
Variables b2, ssq;
b1.l = 1; b2.l = 5;
Equation defssq;
defssq.. ssq =e= sum{i, sqr[y(i) - b1*x(i)**b2]};
Model danwood / defssq /;
Solve danwood minimizing ssq using dnlp;
