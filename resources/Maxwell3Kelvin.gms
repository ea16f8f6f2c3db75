$title Three Kelvin elements in series, fitted to a measured frequency sweep
$ontext
Model: three Kelvin elements in series. Each element is a spring c (Nm/rad) in
parallel with a damper k (Nms/rad), with the complex stiffness c + i w k at the
angular frequency w = 2 pi f. In series their compliances (1 / stiffness) add:
with E = c^2 + w^2 k^2 for each element,
   A = sum of c / E        B = sum of k / E        (compliance 1/K = A - i w B)
   dynamic stiffness   A / (A^2 + w^2 B^2)
   damping             B / (A^2 + w^2 B^2)

The fit looks for c1 c2 c3 k1 k2 k3 that make the sum of the squared relative
errors of stiffness and damping over all measured points as small as possible,
starting from the initial values and staying within the limits typed in Tarvelin.
Relative errors make every decade of frequency count alike.

Results: output2.dat holds c1 c2 c3 k1 k2 k3, one a line; fitted.dat holds one
line per point: f, S measured, S model, D measured, D model.
$offtext

* How many starts the fit runs: the typed start first, then starts spread over the measured
* frequency band, each projected into the typed limits; the best fit is kept. 1 gives the
* single fit from the typed start. At most 1 + the number of elements in set t.
Scalar starts 'number of starts (1 = the typed start only)' / 12 /;
Set t 'the further starts' / t1 * t23 /;
abort$(starts < 1 or starts > card(t) + 1) 'starts must lie between 1 and 1 + card(t)';

Set j 'measured points'
#

Parameter f(j) 'excitation frequency [Hz]'
/
@
/;
Parameter S(j) 'measured dynamic torsional stiffness [Nm/rad]'
/
@
/;
Parameter D(j) 'measured damping [Nms/rad]'
/
@
/;

* A point measured as zero has no relative error: correct or remove it.
loop(j, abort$(S(j) = 0) 'A measured stiffness (second block of the data file) is zero: correct or remove that point';);
loop(j, abort$(D(j) = 0) 'A measured damping (third block of the data file) is zero: correct or remove that point';);

Variables
   c1 'spring of element 1 [Nm/rad]',
   c2 'spring of element 2 [Nm/rad]',
   c3 'spring of element 3 [Nm/rad]',
   k1 'damper of element 1 [Nms/rad]',
   k2 'damper of element 2 [Nms/rad]',
   k3 'damper of element 3 [Nms/rad]',
   z  'sum of squared relative errors';

* Initial values, lower and upper limits as typed in Tarvelin.
c1.l =
_A
;
c2.l =
_B
;
c3.l =
_C
;
k1.l =
_E
;
k2.l =
_F
;
k3.l =
_G
;
c1.lo =
_I
;
c2.lo =
_J
;
c3.lo =
_K
;
k1.lo =
_M
;
k2.lo =
_N
;
k3.lo =
_O
;
c1.up =
_Q
;
c2.up =
_R
;
c3.up =
_S
;
k1.up =
_U
;
k2.up =
_V
;
k3.up =
_W
;

abort$(c1.lo > c1.up) 'c1: the lower limit is above the upper limit';
abort$(c2.lo > c2.up) 'c2: the lower limit is above the upper limit';
abort$(c3.lo > c3.up) 'c3: the lower limit is above the upper limit';
abort$(k1.lo > k1.up) 'k1: the lower limit is above the upper limit';
abort$(k2.lo > k2.up) 'k2: the lower limit is above the upper limit';
abort$(k3.lo > k3.up) 'k3: the lower limit is above the upper limit';

$ontext
The solver works on the coefficients divided by a typical size taken from the
measurement: cs, the largest stiffness, for c1 c2 c3, and ks, the largest damping,
for k1 k2 k3. Stiffness and damping coefficients then are all of order one, and
the fit converges from rough initial values whatever the units. A limit of 1E19
or more in size means no limit: it goes to the solver as 1E19, not divided.
$offtext
Scalars
   cs 'typical stiffness [Nm/rad]',
   ks 'typical damping [Nms/rad]';
cs = smax(j, abs(S(j)));
ks = smax(j, abs(D(j)));

Parameters
   w(j)  'angular frequency [rad/s]',
   wn(j) 'angular frequency times ks / cs',
   Sn(j) 'measured stiffness / cs',
   Dn(j) 'measured damping / ks';
w(j)  = 2*pi*f(j);
wn(j) = w(j)*ks/cs;
Sn(j) = S(j)/cs;
Dn(j) = D(j)/ks;

Variables c1n, c2n, c3n 'c / cs', k1n, k2n, k3n 'k / ks';
c1n.l = c1.l/cs;  c1n.lo = c1.lo/cs;  c1n.up = c1.up/cs;
c2n.l = c2.l/cs;  c2n.lo = c2.lo/cs;  c2n.up = c2.up/cs;
c3n.l = c3.l/cs;  c3n.lo = c3.lo/cs;  c3n.up = c3.up/cs;
k1n.l = k1.l/ks;  k1n.lo = k1.lo/ks;  k1n.up = k1.up/ks;
k2n.l = k2.l/ks;  k2n.lo = k2.lo/ks;  k2n.up = k2.up/ks;
k3n.l = k3.l/ks;  k3n.lo = k3.lo/ks;  k3n.up = k3.up/ks;
c1n.lo$(c1.lo <= -1E19) = -1E19;  c1n.up$(c1.up >= 1E19) = 1E19;
c2n.lo$(c2.lo <= -1E19) = -1E19;  c2n.up$(c2.up >= 1E19) = 1E19;
c3n.lo$(c3.lo <= -1E19) = -1E19;  c3n.up$(c3.up >= 1E19) = 1E19;
k1n.lo$(k1.lo <= -1E19) = -1E19;  k1n.up$(k1.up >= 1E19) = 1E19;
k2n.lo$(k2.lo <= -1E19) = -1E19;  k2n.up$(k2.up >= 1E19) = 1E19;
k3n.lo$(k3.lo <= -1E19) = -1E19;  k3n.up$(k3.up >= 1E19) = 1E19;

$ontext
In the units of the solver (c / cs, k / ks, frequency wn) the same formulas read
   e = c^2 + (wn k)^2,   a = sum of c / e,   b = sum of k / e,
   stiffness / cs = a / (a^2 + (wn b)^2),   damping / ks = b / (a^2 + (wn b)^2).
$offtext
Equation fitError 'sum of squared relative errors of stiffness and damping';
fitError.. z =e= sum(j,
     sqr((c1n/(sqr(c1n) + sqr(wn(j)*k1n)) + c2n/(sqr(c2n) + sqr(wn(j)*k2n))
            + c3n/(sqr(c3n) + sqr(wn(j)*k3n)))
         /(sqr(c1n/(sqr(c1n) + sqr(wn(j)*k1n)) + c2n/(sqr(c2n) + sqr(wn(j)*k2n))
               + c3n/(sqr(c3n) + sqr(wn(j)*k3n)))
           + sqr(wn(j)*(k1n/(sqr(c1n) + sqr(wn(j)*k1n)) + k2n/(sqr(c2n) + sqr(wn(j)*k2n))
                        + k3n/(sqr(c3n) + sqr(wn(j)*k3n)))))
         /Sn(j) - 1)
   + sqr((k1n/(sqr(c1n) + sqr(wn(j)*k1n)) + k2n/(sqr(c2n) + sqr(wn(j)*k2n))
            + k3n/(sqr(c3n) + sqr(wn(j)*k3n)))
         /(sqr(c1n/(sqr(c1n) + sqr(wn(j)*k1n)) + c2n/(sqr(c2n) + sqr(wn(j)*k2n))
               + c3n/(sqr(c3n) + sqr(wn(j)*k3n)))
           + sqr(wn(j)*(k1n/(sqr(c1n) + sqr(wn(j)*k1n)) + k2n/(sqr(c2n) + sqr(wn(j)*k2n))
                        + k3n/(sqr(c3n) + sqr(wn(j)*k3n)))))
         /Dn(j) - 1));

Model fit / all /;
_Z
solve fit using nlp minimizing z;

$ontext
Further starts. Start number 2, 3, ... puts the elements' relaxation times tau = k / c
evenly on a logarithmic scale from 1/(2 pi fmax) to 1/(2 pi fmin), all shifted by up to
half a spacing (kept within the band) by an amount that differs from start to start, and
gives the springs a level taken from the measured stiffness, scaled up or down from start
to start. Each start is projected into the typed limits and solved; a start that ends
with a solution (model status 1, 2 or 7) and a smaller objective than the best so far
becomes the best.
$offtext
Scalars
   zBest     'objective of the best start so far',
   startBest 'the start that gave it (1 = the typed start)',
   startsRun 'how many starts ran',
   better    '1 when the last start beat the best so far',
   tauLo     'shortest relaxation time of the band [s]',
   tauHi     'longest relaxation time of the band [s]',
   shift     'where a start puts its relaxation times within one spacing',
   level     'spring level of a start, relative to cs',
   scale     'the factor of the spring level: 1, 2, 1/2 in turn';
Scalars c1b, c2b, c3b, k1b, k2b, k3b 'levels of the best start';
startsRun = 1;
startBest = 1;
put_utility 'log' / 'Start 1 of ' starts:0:0 ' (the typed start): objective ' z.l:0:8 ', model status ' fit.modelstat:0:0;
zBest = 1E300;
zBest$(fit.modelstat = 1 or fit.modelstat = 2 or fit.modelstat = 7) = z.l;
c1b = c1n.l;
c2b = c2n.l;
c3b = c3n.l;
k1b = k1n.l;
k2b = k2n.l;
k3b = k3n.l;
tauLo = 1/(2*pi*smax(j, f(j)));
tauHi = 1/(2*pi*smin(j, f(j)));
shift = 0;
scale = 0.5;
loop(t$(ord(t) < starts),
* The golden section spreads the shifts evenly whatever the number of starts.
   shift = shift + 0.618034;
   shift$(shift >= 1) = shift - 1;
   scale = 2*scale;
   scale$(scale > 2) = 0.5;
* In series, the springs share the stiffness at the lowest frequency.
   level = 3*smin(j, Sn(j))*scale;
   c1n.l = level;
   k1n.l = level*cs/ks*tauLo*(tauHi/tauLo)**min(1, max(0, (0 + shift - 0.5)/2));
   c2n.l = level;
   k2n.l = level*cs/ks*tauLo*(tauHi/tauLo)**min(1, max(0, (1 + shift - 0.5)/2));
   c3n.l = level;
   k3n.l = level*cs/ks*tauLo*(tauHi/tauLo)**min(1, max(0, (2 + shift - 0.5)/2));
   c1n.l = min(max(c1n.l, c1n.lo), c1n.up);
   c2n.l = min(max(c2n.l, c2n.lo), c2n.up);
   c3n.l = min(max(c3n.l, c3n.lo), c3n.up);
   k1n.l = min(max(k1n.l, k1n.lo), k1n.up);
   k2n.l = min(max(k2n.l, k2n.lo), k2n.up);
   k3n.l = min(max(k3n.l, k3n.lo), k3n.up);
   solve fit using nlp minimizing z;
   startsRun = startsRun + 1;
   better = 0;
   better$((fit.modelstat = 1 or fit.modelstat = 2 or fit.modelstat = 7) and z.l < zBest) = 1;
   c1b$better = c1n.l;
   c2b$better = c2n.l;
   c3b$better = c3n.l;
   k1b$better = k1n.l;
   k2b$better = k2n.l;
   k3b$better = k3n.l;
   put_utility 'log' / 'Start ' startsRun:0:0 ' of ' starts:0:0 ': objective ' z.l:0:8 ', model status ' fit.modelstat:0:0;
   startBest$better = startsRun;
   zBest$better = z.l;
);
* The best start's levels; where a later start ran last, one more solve from the best
* leaves the model's statuses, levels and marginals those of the winner.
c1n.l = c1b;
c2n.l = c2b;
c3n.l = c3b;
k1n.l = k1b;
k2n.l = k2b;
k3n.l = k3b;
z.l = zBest;
loop(t$(ord(t) = 1 and startBest < startsRun),
   solve fit using nlp minimizing z;
);
put_utility 'log' / 'Starts: ' startsRun:0:0 ' ran, start ' startBest:0:0 ' won with objective ' z.l:0:8;

* The fitted coefficients in their units, and the model's stiffness and damping.
c1.l = c1n.l*cs;  c2.l = c2n.l*cs;  c3.l = c3n.l*cs;
k1.l = k1n.l*ks;  k2.l = k2n.l*ks;  k3.l = k3n.l*ks;
Parameters
   Jre(j)  'A: real part of the compliance [rad/Nm]',
   Jim(j)  'B: minus the imaginary part of the compliance over w [rad s/Nm]',
   Sfit(j) 'model stiffness [Nm/rad]',
   Dfit(j) 'model damping [Nms/rad]';
Jre(j) = c1.l/(sqr(c1.l) + sqr(w(j)*k1.l))
       + c2.l/(sqr(c2.l) + sqr(w(j)*k2.l))
       + c3.l/(sqr(c3.l) + sqr(w(j)*k3.l));
Jim(j) = k1.l/(sqr(c1.l) + sqr(w(j)*k1.l))
       + k2.l/(sqr(c2.l) + sqr(w(j)*k2.l))
       + k3.l/(sqr(c3.l) + sqr(w(j)*k3.l));
Sfit(j) = Jre(j)/(sqr(Jre(j)) + sqr(w(j)*Jim(j)));
Dfit(j) = Jim(j)/(sqr(Jre(j)) + sqr(w(j)*Jim(j)));
display 'Starts: how many ran and which one won (1 = the typed start)', startsRun, startBest;
display fit.modelstat, fit.solvestat, z.l;

* Scientific notation with 13 significant digits, as narrow as the number.
File results / 'output2.dat' /;
results.nr = 2;
put results;
put c1.l:0:12 /;
put c2.l:0:12 /;
put c3.l:0:12 /;
put k1.l:0:12 /;
put k2.l:0:12 /;
put k3.l:0:12 /;
putclose results;

File curves / 'fitted.dat' /;
curves.nr = 2;
put curves;
loop(j, put f(j):0:10, ' ', S(j):0:10, ' ', Sfit(j):0:10, ' ', D(j):0:10, ' ', Dfit(j):0:10 /;);
putclose curves;
