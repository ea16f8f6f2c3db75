$title DanWood with its data in a table, as most estimation models hold data
Set i / 1*6 /;
Table data(i,*)
       x      y
  1  1.309  2.138
  2  1.471  3.421
  3  1.490  3.597
  4  1.565  4.340
  5  1.611  4.882
  6  1.680  5.660 ;
Variables b1, b2, ssq;
b1.l = 1; b2.l = 5;
Equation defssq;
defssq.. ssq =e= sum(i, sqr(data(i,'y') - b1*data(i,'x')**b2));
Model danwood / defssq /;
Solve danwood using nlp minimizing ssq;
