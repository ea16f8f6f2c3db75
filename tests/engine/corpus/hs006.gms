*  NLP in the layout model converters write
*
*  Equation counts
*     Total       E       G       L       N       X
*         2       2       0       0       0       0
*
*  Variable counts
*     Total    cont  binary integer    sos1    sos2
*         3       3       0       0       0       0
*
*  Solve m using NLP minimizing objvar;

Variables  x1,x2,objvar;

Equations  e1,e2;

e1..  - (sqr(1 - x1)) + objvar =E= 0;

e2.. 10*x2 - 10*sqr(x1) =E= 0;

* set non default levels
x1.l = -1.2;
x2.l = 1;

Model m / all /;

m.limrow=0; m.limcol=0;

$if NOT '%gams.u1%' == '' $include '%gams.u1%'

Solve m using NLP minimizing objvar;
