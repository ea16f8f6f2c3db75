$title Wyndor Glass product mix (an LP from the operations research textbooks)
Positive Variables x1 'doors', x2 'windows';
Variable profit;
Equations obj, plant1, plant2, plant3;
obj..    profit =e= 3*x1 + 5*x2;
plant1.. x1 =l= 4;
plant2.. 2*x2 =l= 12;
plant3.. 3*x1 + 2*x2 =l= 18;
Model wyndor / all /;
option lp = cplex;
Solve wyndor using lp maximizing profit;
Display x1.l, x2.l, profit.l, plant3.m;
