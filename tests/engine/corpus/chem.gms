$title Chemical equilibrium: minimum free energy of a mixture (Bracken and McCormick)
Sets c 'compounds' / H, H2, H2O, N, N2, NH, NO, O, O2, OH /
     e 'elements'  / H-atom, N-atom, O-atom / ;
Parameters mix(e) 'atoms in the mixture' / H-atom 2, N-atom 1, O-atom 1 /
           gibbs(c) 'free energy constant at 3500 K and 750 psi'
             / H -6.089, H2 -17.164, H2O -34.054, N -5.914, N2 -24.721
               NH -14.986, NO -24.100, O -10.708, O2 -26.662, OH -22.179 / ;
Table a(e,c) 'atoms of element e in compound c'
           H   H2  H2O  N   N2  NH  NO  O   O2  OH
  H-atom   1   2    2           1                1
  N-atom                1   2   1   1
  O-atom            1               1   1   2   1 ;
Positive Variables x(c) 'moles', xb 'total moles';
Variable energy;
Equations cdef(e), bdef, edef;
cdef(e).. sum(c, a(e,c)*x(c)) =e= mix(e);
bdef..    xb =e= sum(c, x(c));
edef..    energy =e= sum(c, x(c)*(gibbs(c) + log(x(c)/xb)));
x.lo(c) = 0.001;
Model chem / all /;
Solve chem using nlp minimizing energy;
