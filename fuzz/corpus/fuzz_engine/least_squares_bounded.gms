Set i / 1 * 6 /;
Alias (i, k);
Parameter t(i) / 1 0, 2 1, 3 2, 4 3, 5 4, 6 5 /, y(i) / 1 5.1, 2 3.0, 3 1.9, 4 1.1, 5 0.72, 6 0.4 /;
Variables a, b, c, z;
a.l = 1; b.l = 1; b.lo = 0.1; b.up = 10; c.lo = -1;
Equation e;
e.. z =e= 2*sum(i$(ord(i) > 1), sqr(y(i) - a*exp(-b*t(i)) - c)) + power(a - 5, 2)
        + sum(i, sum(k$(ord(k) < ord(i)), 0.01*(a*t(k) - b*t(i))**2));
Model m / all /;
option nlp = conopt;
solve m using nlp minimizing z;
display z.l, a.l, b.l, m.modelstat;
