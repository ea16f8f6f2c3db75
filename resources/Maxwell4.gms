$title Four Maxwell elements in parallel, fitted to a measured frequency sweep
$ontext
Model: four Maxwell elements in parallel. Each element is a spring c (Nm/rad) in
series with a damper k (Nms/rad). At the angular frequency w = 2 pi f, with
E = c^2 + w^2 k^2, one element gives
   dynamic stiffness   c w^2 k^2 / E
   damping             c^2 k / E
and the model's stiffness and damping are the sums over the four elements.

The fit looks for c1 c2 c3 c4 k1 k2 k3 k4 that make the sum of the squared relative
errors of stiffness and damping over all measured points as small as possible,
starting from the initial values and staying within the limits typed in Tarvelin.
Relative errors make every decade of frequency count alike.

Results: output2.dat holds c1 c2 c3 c4 k1 k2 k3 k4, one a line; fitted.dat holds one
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
   c1 'stiffness of element 1 [Nm/rad]',
   c2 'stiffness of element 2 [Nm/rad]',
   c3 'stiffness of element 3 [Nm/rad]',
   c4 'stiffness of element 4 [Nm/rad]',
   k1 'damping of element 1 [Nms/rad]',
   k2 'damping of element 2 [Nms/rad]',
   k3 'damping of element 3 [Nms/rad]',
   k4 'damping of element 4 [Nms/rad]',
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
c4.l =
_D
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
k4.l =
_H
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
c4.lo =
_L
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
k4.lo =
_P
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
c4.up =
_T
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
k4.up =
_X
;

abort$(c1.lo > c1.up) 'c1: the lower limit is above the upper limit';
abort$(c2.lo > c2.up) 'c2: the lower limit is above the upper limit';
abort$(c3.lo > c3.up) 'c3: the lower limit is above the upper limit';
abort$(c4.lo > c4.up) 'c4: the lower limit is above the upper limit';
abort$(k1.lo > k1.up) 'k1: the lower limit is above the upper limit';
abort$(k2.lo > k2.up) 'k2: the lower limit is above the upper limit';
abort$(k3.lo > k3.up) 'k3: the lower limit is above the upper limit';
abort$(k4.lo > k4.up) 'k4: the lower limit is above the upper limit';

$ontext
The solver works on the coefficients divided by a typical size taken from the
measurement: cs, the largest stiffness, for c1 c2 c3 c4, and ks, the largest damping,
for k1 k2 k3 k4. Stiffness and damping coefficients then are all of order one, and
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

Variables c1n, c2n, c3n, c4n 'c / cs', k1n, k2n, k3n, k4n 'k / ks';
c1n.l = c1.l/cs;  c1n.lo = c1.lo/cs;  c1n.up = c1.up/cs;
c2n.l = c2.l/cs;  c2n.lo = c2.lo/cs;  c2n.up = c2.up/cs;
c3n.l = c3.l/cs;  c3n.lo = c3.lo/cs;  c3n.up = c3.up/cs;
c4n.l = c4.l/cs;  c4n.lo = c4.lo/cs;  c4n.up = c4.up/cs;
k1n.l = k1.l/ks;  k1n.lo = k1.lo/ks;  k1n.up = k1.up/ks;
k2n.l = k2.l/ks;  k2n.lo = k2.lo/ks;  k2n.up = k2.up/ks;
k3n.l = k3.l/ks;  k3n.lo = k3.lo/ks;  k3n.up = k3.up/ks;
k4n.l = k4.l/ks;  k4n.lo = k4.lo/ks;  k4n.up = k4.up/ks;
c1n.lo$(c1.lo <= -1E19) = -1E19;  c1n.up$(c1.up >= 1E19) = 1E19;
c2n.lo$(c2.lo <= -1E19) = -1E19;  c2n.up$(c2.up >= 1E19) = 1E19;
c3n.lo$(c3.lo <= -1E19) = -1E19;  c3n.up$(c3.up >= 1E19) = 1E19;
c4n.lo$(c4.lo <= -1E19) = -1E19;  c4n.up$(c4.up >= 1E19) = 1E19;
k1n.lo$(k1.lo <= -1E19) = -1E19;  k1n.up$(k1.up >= 1E19) = 1E19;
k2n.lo$(k2.lo <= -1E19) = -1E19;  k2n.up$(k2.up >= 1E19) = 1E19;
k3n.lo$(k3.lo <= -1E19) = -1E19;  k3n.up$(k3.up >= 1E19) = 1E19;
k4n.lo$(k4.lo <= -1E19) = -1E19;  k4n.up$(k4.up >= 1E19) = 1E19;

Equation fitError 'sum of squared relative errors of stiffness and damping';
fitError.. z =e= sum(j,
     sqr((c1n*sqr(wn(j)*k1n)/(sqr(c1n) + sqr(wn(j)*k1n))
        + c2n*sqr(wn(j)*k2n)/(sqr(c2n) + sqr(wn(j)*k2n))
        + c3n*sqr(wn(j)*k3n)/(sqr(c3n) + sqr(wn(j)*k3n))
        + c4n*sqr(wn(j)*k4n)/(sqr(c4n) + sqr(wn(j)*k4n)))/Sn(j) - 1)
   + sqr((sqr(c1n)*k1n/(sqr(c1n) + sqr(wn(j)*k1n))
        + sqr(c2n)*k2n/(sqr(c2n) + sqr(wn(j)*k2n))
        + sqr(c3n)*k3n/(sqr(c3n) + sqr(wn(j)*k3n))
        + sqr(c4n)*k4n/(sqr(c4n) + sqr(wn(j)*k4n)))/Dn(j) - 1));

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
Scalars c1b, c2b, c3b, c4b, k1b, k2b, k3b, k4b 'levels of the best start';
startsRun = 1;
startBest = 1;
put_utility 'log' / 'Start 1 of ' starts:0:0 ' (the typed start): objective ' z.l:0:8 ', model status ' fit.modelstat:0:0;
zBest = 1E300;
zBest$(fit.modelstat = 1 or fit.modelstat = 2 or fit.modelstat = 7) = z.l;
c1b = c1n.l;
c2b = c2n.l;
c3b = c3n.l;
c4b = c4n.l;
k1b = k1n.l;
k2b = k2n.l;
k3b = k3n.l;
k4b = k4n.l;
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
* In parallel, the springs share the stiffness at the highest frequency.
   level = 1/4*scale;
   c1n.l = level;
   k1n.l = level*cs/ks*tauLo*(tauHi/tauLo)**min(1, max(0, (0 + shift - 0.5)/3));
   c2n.l = level;
   k2n.l = level*cs/ks*tauLo*(tauHi/tauLo)**min(1, max(0, (1 + shift - 0.5)/3));
   c3n.l = level;
   k3n.l = level*cs/ks*tauLo*(tauHi/tauLo)**min(1, max(0, (2 + shift - 0.5)/3));
   c4n.l = level;
   k4n.l = level*cs/ks*tauLo*(tauHi/tauLo)**min(1, max(0, (3 + shift - 0.5)/3));
   c1n.l = min(max(c1n.l, c1n.lo), c1n.up);
   c2n.l = min(max(c2n.l, c2n.lo), c2n.up);
   c3n.l = min(max(c3n.l, c3n.lo), c3n.up);
   c4n.l = min(max(c4n.l, c4n.lo), c4n.up);
   k1n.l = min(max(k1n.l, k1n.lo), k1n.up);
   k2n.l = min(max(k2n.l, k2n.lo), k2n.up);
   k3n.l = min(max(k3n.l, k3n.lo), k3n.up);
   k4n.l = min(max(k4n.l, k4n.lo), k4n.up);
   solve fit using nlp minimizing z;
   startsRun = startsRun + 1;
   better = 0;
   better$((fit.modelstat = 1 or fit.modelstat = 2 or fit.modelstat = 7) and z.l < zBest) = 1;
   c1b$better = c1n.l;
   c2b$better = c2n.l;
   c3b$better = c3n.l;
   c4b$better = c4n.l;
   k1b$better = k1n.l;
   k2b$better = k2n.l;
   k3b$better = k3n.l;
   k4b$better = k4n.l;
   put_utility 'log' / 'Start ' startsRun:0:0 ' of ' starts:0:0 ': objective ' z.l:0:8 ', model status ' fit.modelstat:0:0;
   startBest$better = startsRun;
   zBest$better = z.l;
);
* The best start's levels; where a later start ran last, one more solve from the best
* leaves the model's statuses, levels and marginals those of the winner.
c1n.l = c1b;
c2n.l = c2b;
c3n.l = c3b;
c4n.l = c4b;
k1n.l = k1b;
k2n.l = k2b;
k3n.l = k3b;
k4n.l = k4b;
z.l = zBest;
loop(t$(ord(t) = 1 and startBest < startsRun),
   solve fit using nlp minimizing z;
);
put_utility 'log' / 'Starts: ' startsRun:0:0 ' ran, start ' startBest:0:0 ' won with objective ' z.l:0:8;

* The fitted coefficients in their units, and the model's stiffness and damping.
c1.l = c1n.l*cs;  c2.l = c2n.l*cs;  c3.l = c3n.l*cs;  c4.l = c4n.l*cs;
k1.l = k1n.l*ks;  k2.l = k2n.l*ks;  k3.l = k3n.l*ks;  k4.l = k4n.l*ks;
Parameters
   Sfit(j) 'model stiffness [Nm/rad]',
   Dfit(j) 'model damping [Nms/rad]';
Sfit(j) = c1.l*sqr(w(j)*k1.l)/(sqr(c1.l) + sqr(w(j)*k1.l))
        + c2.l*sqr(w(j)*k2.l)/(sqr(c2.l) + sqr(w(j)*k2.l))
        + c3.l*sqr(w(j)*k3.l)/(sqr(c3.l) + sqr(w(j)*k3.l))
        + c4.l*sqr(w(j)*k4.l)/(sqr(c4.l) + sqr(w(j)*k4.l));
Dfit(j) = sqr(c1.l)*k1.l/(sqr(c1.l) + sqr(w(j)*k1.l))
        + sqr(c2.l)*k2.l/(sqr(c2.l) + sqr(w(j)*k2.l))
        + sqr(c3.l)*k3.l/(sqr(c3.l) + sqr(w(j)*k3.l))
        + sqr(c4.l)*k4.l/(sqr(c4.l) + sqr(w(j)*k4.l));
display 'Starts: how many ran and which one won (1 = the typed start)', startsRun, startBest;
display fit.modelstat, fit.solvestat, z.l;

* Scientific notation with 13 significant digits, as narrow as the number.
File results / 'output2.dat' /;
results.nr = 2;
put results;
put c1.l:0:12 /;
put c2.l:0:12 /;
put c3.l:0:12 /;
put c4.l:0:12 /;
put k1.l:0:12 /;
put k2.l:0:12 /;
put k3.l:0:12 /;
put k4.l:0:12 /;
putclose results;

File curves / 'fitted.dat' /;
curves.nr = 2;
put curves;
loop(j, put f(j):0:10, ' ', S(j):0:10, ' ', Sfit(j):0:10, ' ', D(j):0:10, ' ', Dfit(j):0:10 /;);
putclose curves;
