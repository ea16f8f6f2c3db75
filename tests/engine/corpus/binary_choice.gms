* A choice between two plants: a mixed-integer model
Positive Variables q1, q2;
Binary Variables open1, open2;
Variable cost;
Equations obj, need, cap1, cap2;
obj.. cost =e= 10*open1 + 12*open2 + 2*q1 + 1.5*q2;
need.. q1 + q2 =g= 8;
cap1.. q1 =l= 10*open1;
cap2.. q2 =l= 10*open2;
Model plants / all /;
Solve plants using mip minimizing cost;
