* Data read at compile time from a GDX file
Set i / 1*3 /;
Parameter p(i);
$gdxin data.gdx
$load p
$gdxin
Variables z;
Equation e;
e.. z =e= sum(i, p(i));
Model m / all /;
Solve m using lp minimizing z;
