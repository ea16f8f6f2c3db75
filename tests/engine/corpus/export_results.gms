* A fit that hands its results to another program through a GDX file
Variables x, z;
Equation e;
e.. z =e= sqr(x - 3) + 1;
Model m / all /;
Solve m using nlp minimizing z;
execute_unload 'results.gdx', x, z;
