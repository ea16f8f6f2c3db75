$title Three Maxwell elements and a spring in parallel, fitted to a measured frequency sweep
$ontext
Model: three Maxwell elements and a spring c4 in parallel. Each element is a spring c
(Nm/rad) in series with a damper k (Nms/rad). At the angular frequency w = 2 pi f, with
E = c^2 + w^2 k^2, one element gives
   dynamic stiffness   c w^2 k^2 / E
   damping             c^2 k / E
and the model's stiffness is c4 plus the sum over the three elements, its damping the
sum over the elements.

The fit looks for c1 c2 c3 c4 k1 k2 k3 that make the sum of the squared relative
errors of stiffness and damping over all measured points as small as possible,
starting from the initial values and staying within the limits typed in Tarvelin.
Relative errors make every decade of frequency count alike.

Results: output2.dat holds c1 c2 c3 c4 k1 k2 k3, one a line; fitted.dat holds one
line per point: f, S measured, S model, D measured, D model.
$offtext

* How many starts the fit runs: the typed start first, then four starts taken from the
* relaxation spectrum of the measurement and three spread over the measured band and beyond;
* the best fit is kept. 1 gives the single fit from the typed start.
Scalar starts 'number of starts (1 = the typed start only)' / 8 /;
Set t 'the starts' / t1 * t8 /;
abort$(starts < 1 or starts > card(t)) 'starts must lie between 1 and card(t)';
* The listing keeps each solve's summary and log, without a solution listing after every start.
option solprint = off, limrow = 0, limcol = 0;

Set j 'measured points'
#

* The listing leaves the measured data out: thousands of points would bury the rest.
$offListing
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
$onListing

* A point measured at no frequency, or as zero, has no place in the fit: correct or remove it.
loop(j, abort$(f(j) <= 0) 'A frequency (first block of the data file) is zero or negative: correct or remove that point';);
loop(j, abort$(S(j) = 0) 'A measured stiffness (second block of the data file) is zero: correct or remove that point';);
loop(j, abort$(D(j) = 0) 'A measured damping (third block of the data file) is zero: correct or remove that point';);

Set e 'elements' / 1 * 3 /;
Parameters
   cIn(e) 'initial spring [Nm/rad]',   kIn(e) 'initial damper [Nms/rad]',
   cLo(e) 'lower limit of the spring', kLo(e) 'lower limit of the damper',
   cUp(e) 'upper limit of the spring', kUp(e) 'upper limit of the damper';
Scalars
   c4In 'initial parallel spring [Nm/rad]',
   c4Lo 'lower limit of the parallel spring',
   c4Up 'upper limit of the parallel spring';

* Initial values, lower and upper limits as typed in Tarvelin.
cIn('1') =
_A
;
cIn('2') =
_B
;
cIn('3') =
_C
;
c4In =
_D
;
kIn('1') =
_E
;
kIn('2') =
_F
;
kIn('3') =
_G
;
cLo('1') =
_I
;
cLo('2') =
_J
;
cLo('3') =
_K
;
c4Lo =
_L
;
kLo('1') =
_M
;
kLo('2') =
_N
;
kLo('3') =
_O
;
cUp('1') =
_Q
;
cUp('2') =
_R
;
cUp('3') =
_S
;
c4Up =
_T
;
kUp('1') =
_U
;
kUp('2') =
_V
;
kUp('3') =
_W
;

abort$(cLo('1') > cUp('1')) 'c1: the lower limit is above the upper limit';
abort$(cLo('2') > cUp('2')) 'c2: the lower limit is above the upper limit';
abort$(cLo('3') > cUp('3')) 'c3: the lower limit is above the upper limit';
abort$(c4Lo > c4Up) 'c4: the lower limit is above the upper limit';
abort$(kLo('1') > kUp('1')) 'k1: the lower limit is above the upper limit';
abort$(kLo('2') > kUp('2')) 'k2: the lower limit is above the upper limit';
abort$(kLo('3') > kUp('3')) 'k3: the lower limit is above the upper limit';

$ontext
The solver works on the coefficients divided by a typical size taken from the
measurement: cs, the largest stiffness, for the springs, and ks, the largest damping,
for the dampers. Stiffness and damping coefficients then are all of order one, and
the fit converges from rough initial values whatever the units. A limit of 1E19
or more in size means no limit: it goes to the solver as inf or -inf.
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

Parameters
   cnLo(e) 'lower limit of c / cs', cnUp(e) 'upper limit of c / cs',
   knLo(e) 'lower limit of k / ks', knUp(e) 'upper limit of k / ks';
cnLo(e) = cLo(e)/cs;  cnLo(e)$(cLo(e) <= -1E19) = -inf;
cnUp(e) = cUp(e)/cs;  cnUp(e)$(cUp(e) >= 1E19) = inf;
knLo(e) = kLo(e)/ks;  knLo(e)$(kLo(e) <= -1E19) = -inf;
knUp(e) = kUp(e)/ks;  knUp(e)$(kUp(e) >= 1E19) = inf;
Scalars c4nLo 'lower limit of c4 / cs', c4nUp 'upper limit of c4 / cs';
c4nLo = c4Lo/cs;  c4nLo$(c4Lo <= -1E19) = -inf;
c4nUp = c4Up/cs;  c4nUp$(c4Up >= 1E19) = inf;

Variables
   cn(e) 'spring of element e / cs',
   kn(e) 'damper of element e / ks',
   c4n   'parallel spring c4 / cs',
   z     'sum of squared relative errors';
cn.lo(e) = cnLo(e);  cn.up(e) = cnUp(e);
kn.lo(e) = knLo(e);  kn.up(e) = knUp(e);
c4n.lo = c4nLo;  c4n.up = c4nUp;
c4n.l = min(max(c4In/cs, c4nLo), c4nUp);
cn.l(e) = min(max(cIn(e)/cs, cnLo(e)), cnUp(e));
kn.l(e) = min(max(kIn(e)/ks, knLo(e)), knUp(e));

* An element whose spring and damper both start at 0 divides by zero there: its spring starts
* at its share of the largest measured stiffness instead (within its limits), or, where the
* limits hold both at 0, the run stops.
loop(e$(cn.l(e) = 0 and kn.l(e) = 0),
   cn.l(e) = min(max(1/card(e), cnLo(e)), cnUp(e));
   kn.l(e)$(cn.l(e) = 0) = min(max(1/card(e), knLo(e)), knUp(e));
   abort$(cn.l(e) = 0 and kn.l(e) = 0) 'An element whose spring and damper are both held at 0 by their limits divides by zero: widen a limit';
   put_utility 'log' / 'Element ' e.tl:0 ' starts at c = k = 0, where the model divides by zero: it starts at c = ' (cn.l(e)*cs):0:4 ', k = ' (kn.l(e)*ks):0:4 ' instead';
);
Parameters cTyped(e) 'the typed start of the springs / cs', kTyped(e) 'of the dampers / ks';
Scalar c4Typed 'the typed start of the parallel spring / cs';
cTyped(e) = cn.l(e);
kTyped(e) = kn.l(e);
c4Typed = c4n.l;

Equation fitError 'sum of squared relative errors of stiffness and damping';
fitError.. z =e= sum(j,
     sqr((c4n + sum(e, cn(e)*sqr(wn(j)*kn(e))/(sqr(cn(e)) + sqr(wn(j)*kn(e)))))/Sn(j) - 1)
   + sqr(sum(e, sqr(cn(e))*kn(e)/(sqr(cn(e)) + sqr(wn(j)*kn(e))))/Dn(j) - 1));

Model fit / fitError /;
_Z

$ontext
The relaxation spectrum. For relaxation times tau = k / c fixed on a logarithmic grid that
reaches three decades beyond the measured band on either side, the model is linear in the
springs. The springs that fit best without going negative (a non-negative least-squares fit
to at most 100 of the points) show where the relaxation times of the measurement lie, also
where they lie outside the band. After the typed start, four starts take their elements from
it: the peaks of the spectrum merged into as many elements as the model has (gaps filled
where it has fewer), the same with one element fewer and the last one put into the widest
gap, its weight cut into equal parts, and elements spread evenly over it; the parallel spring
starts at the spectrum's own spring (a relaxation time beyond all). Three more starts spread
the elements over the band widened by two decades either side.

Every start after the typed one keeps each coefficient that may take either sign at zero or
above (springs and dampers are not negative); the best start is solved once more within the
limits as typed, so the result is at least as good as the best start.
$offtext
Set m 'grid of relaxation times' / m1 * m81 /;
Set mg(m) 'the grid in use', js(j) 'the points the spectrum is fitted to';
Alias (m, m2), (e, e2);
Scalars
   tauLo     'shortest relaxation time of the band [s]',
   tauHi     'longest relaxation time of the band [s]',
   gridSize  'relaxation times on the grid',
   stride    'every how many points the spectrum takes one',
   total     'the sum of the springs of the spectrum / cs',
   peaks     'relaxation times of the spectrum that carry weight';
tauLo = 1/(2*pi*smax(j, f(j)));
tauHi = 1/(2*pi*smin(j, f(j)));
gridSize = min(card(m), round(4*(log10(tauHi/tauLo) + 6)) + 1);
mg(m)$(ord(m) <= gridSize) = yes;
stride = ceil(card(j)/100);
js(j)$(mod(ord(j) - 1, stride) = 0) = yes;
Parameters
   tauM(m) 'relaxation time of the grid [s]',
   lTau(m) 'its logarithm';
tauM(m)$mg(m) = tauLo/1E3*(tauHi/tauLo*1E6)**((ord(m) - 1)/(gridSize - 1));
lTau(mg) = log10(tauM(mg));

Positive Variable g(m) 'spring at relaxation time tauM(m) / cs', gSpring 'the parallel spring / cs';
Variable zs 'sum of squared relative errors of the spectrum';
* A spring at tau has the damper g tau: both stay within the widest typed limits.
g.up(mg) = max(0, min(smax(e, cnUp(e)), smax(e, knUp(e))*ks/(cs*tauM(mg))));
g.l(mg) = 0;
gSpring.up = max(0, c4nUp);
gSpring.l = 0;
* A small penalty on the springs keeps the fit well posed: without it, neighbouring relaxation
* times trade weight freely.
Scalar spectrumRidge 'weight of the penalty on the springs of the spectrum' / 1E-3 /;
Equation spectrumError 'sum of squared relative errors of the spectrum, and the penalty';
spectrumError.. zs =e= sum(js,
     sqr((gSpring + sum(mg, g(mg)*sqr(w(js)*tauM(mg))/(1 + sqr(w(js)*tauM(mg)))))/Sn(js) - 1)
   + sqr(sum(mg, g(mg)*tauM(mg)*cs/ks/(1 + sqr(w(js)*tauM(mg))))/Dn(js) - 1))
   + sum(mg, sqr(spectrumRidge*g(mg)));
Model spectrum / spectrumError /;

Set act(m) 'relaxation times of the spectrum that carry weight, merged into clusters';
Parameters
   cw(m)    'weight of a cluster / cs',
   cl(m)    'its relaxation time, log10',
   cum(m)   'weight of the spectrum up to a relaxation time / cs',
   share(m) 'weight of a relaxation time that falls to an element / cs',
   eW(e)    'spring of an element of a start / cs',
   eL(e)    'relaxation time of an element of a start, log10';
Scalars count, gapBest, prev, clPrev, iBest, pBest, wP, lP, above, mid, lgLo, lgHi,
   clusters 'how many clusters the peaks are merged into',
   shift    'where a band start puts its relaxation times within one spacing',
   scale    'the factor of the spring level of a band start: 1, 2, 1/2 in turn';
peaks = 0;
if(starts > 1,
   solve spectrum using nlp minimizing zs;
   act(mg)$(g.l(mg) > 1E-6*smax(m, g.l(m))) = yes;
   peaks = card(act);
   total = sum(mg, g.l(mg));
   if(peaks > 0,
      put_utility 'log' / 'Spectrum: relaxation times carry weight from 10^' (smin(act, lTau(act))):0:1 ' to 10^' (smax(act, lTau(act))):0:1 ' s (the band: 10^' log10(tauLo):0:1 ' to 10^' log10(tauHi):0:1 ' s), in ' peaks:0:0 ' of ' gridSize:0:0 ' grid points';
   else
      put_utility 'log' / 'Spectrum: no relaxation time carries weight; the starts spread over the band';
   );
);

Scalars
   zBest     'objective of the best start so far',
   startBest 'the start that gave it (1 = the typed start)',
   rankBest  'how it ended',
   statusBest 'its model status',
   rank      'how the last start ended: 2 on its own, 1 stopped by a limit, 0 without a solution',
   better    '1 when the last start beat the best so far';
Parameters cBest(e) 'springs of the best start / cs', kBest(e) 'dampers of the best start / ks';
Scalar c4Best 'parallel spring of the best start / cs';
zBest = inf;
startBest = 0;
rankBest = 0;
shift = 0;
scale = 0.5;
loop(t$(ord(t) <= starts),
   fit.iterlim = 2E9;
   if(ord(t) = 1,
* The typed start, within the limits as typed. Where further starts follow, it gets 100
* iterations: a start that needs more is crawling, and one stopped there wins only where no
* start ends on its own (the final solve then takes it on without the limit).
      fit.iterlim$(starts > 1) = 100;
      cn.lo(e) = cnLo(e);
      kn.lo(e) = knLo(e);
      c4n.lo = c4nLo;
      cn.l(e) = cTyped(e);
      kn.l(e) = kTyped(e);
      c4n.l = c4Typed;
   else
* The further starts: coefficients that may take either sign stay at zero or above.
      cn.lo(e) = min(max(cnLo(e), 0), cnUp(e));
      kn.lo(e) = min(max(knLo(e), 0), knUp(e));
      c4n.lo = min(max(c4nLo, 0), c4nUp);
      eW(e) = 0;
      eL(e) = 0;
      if(ord(t) <= 3 and peaks > 0,
* The peaks, the closest two merged until as many remain as the model has elements (one fewer
* for the second of these starts).
         act(m) = no;
         act(mg)$(g.l(mg) > 1E-6*smax(m, g.l(m))) = yes;
         cw(m) = g.l(m)$act(m);
         cl(m) = lTau(m)$act(m);
         clusters = max(1, card(e) + 2 - ord(t));
         while(card(act) > clusters,
            gapBest = inf;
            prev = 0;
            loop(m$act(m),
               if(prev > 0 and cl(m) - clPrev < gapBest,
                  gapBest = cl(m) - clPrev;
                  iBest = ord(m);
                  pBest = prev;
               );
               prev = ord(m);
               clPrev = cl(m);
            );
            loop(m$(ord(m) = pBest), wP = cw(m); lP = cl(m); act(m) = no;);
            loop(m$(ord(m) = iBest), cl(m) = (cw(m)*cl(m) + wP*lP)/(cw(m) + wP); cw(m) = cw(m) + wP;);
         );
         count = 0;
         loop(m$act(m),
            count = count + 1;
            eW(e)$(ord(e) = count) = cw(m);
            eL(e)$(ord(e) = count) = cl(m);
         );
* Fewer clusters than elements: one cluster is split, then each further element goes into the
* widest gap between two.
         while(count < card(e),
            if(count = 1,
               eW(e)$(ord(e) = 2) = sum(e2$(ord(e2) = 1), eW(e2))/2;
               eL(e)$(ord(e) = 2) = sum(e2$(ord(e2) = 1), eL(e2)) + 0.5;
               eW(e)$(ord(e) = 1) = eW(e)/2;
               eL(e)$(ord(e) = 1) = eL(e) - 0.5;
            else
               gapBest = -inf;
               loop(e$(ord(e) <= count),
                  above = inf;
                  loop(e2$(ord(e2) <= count and eL(e2) > eL(e)), above = min(above, eL(e2)););
                  if(above < inf and above - eL(e) > gapBest,
                     gapBest = above - eL(e);
                     mid = (above + eL(e))/2;
                  );
               );
               if(gapBest = -inf, mid = smax(e$(ord(e) <= count), eL(e)) + 0.5;);
               eW(e)$(ord(e) = count + 1) = 0.01*total;
               eL(e)$(ord(e) = count + 1) = mid;
            );
            count = count + 1;
         );
      elseif ord(t) = 4 and peaks > 0,
* The spectrum's weight cut into equal parts, one an element, in order of relaxation time.
         cum(m)$mg(m) = sum(m2$(mg(m2) and ord(m2) <= ord(m)), g.l(m2));
         loop(e,
            lgLo = (ord(e) - 1)/card(e)*total;
            lgHi = ord(e)/card(e)*total;
            share(mg) = max(0, min(cum(mg), lgHi) - max(cum(mg) - g.l(mg), lgLo));
            eW(e) = sum(mg, share(mg));
            eL(e)$(eW(e) > 0) = sum(mg, share(mg)*lTau(mg))/eW(e);
         );
      elseif ord(t) = 5 and peaks > 0,
* Elements spread evenly over the relaxation times that carry weight, sharing it alike.
         act(m) = no;
         act(mg)$(g.l(mg) > 1E-6*smax(m, g.l(m))) = yes;
         lgLo = smin(act, lTau(act));
         lgHi = smax(act, lTau(act));
         lgHi$(lgHi - lgLo < 1) = lgLo + 1;
         eW(e) = total/card(e);
         eL(e) = lgLo + (lgHi - lgLo)*(ord(e) - 1)/(card(e) - 1);
      else
* Spread over the band widened by two decades either side; the golden section spreads the
* shifts evenly whatever the number of starts. The parallel spring takes the stiffness at the
* lowest frequency, the elements share the rest.
         shift = shift + 0.618034;
         shift$(shift >= 1) = shift - 1;
         scale = 2*scale;
         scale$(scale > 2) = 0.5;
         lgLo = log10(tauLo) - 2;
         lgHi = log10(tauHi) + 2;
         eW(e) = max(1 - smin(j, Sn(j)), 0.01)/card(e)*scale;
         eL(e) = lgLo + (lgHi - lgLo)*(ord(e) - 1 + shift)/card(e);
      );
* The parallel spring: the spectrum's, or the stiffness at the lowest frequency.
      c4n.l = smin(j, Sn(j));
      c4n.l$(ord(t) <= 5 and peaks > 0) = max(gSpring.l, 0.01*total);
      cn.l(e) = eW(e);
      kn.l(e) = eW(e)*10**eL(e)*cs/ks;
   );
   cn.l(e) = min(max(cn.l(e), cn.lo(e)), cn.up(e));
   kn.l(e) = min(max(kn.l(e), kn.lo(e)), kn.up(e));
   c4n.l = min(max(c4n.l, c4n.lo), c4n.up);
   solve fit using nlp minimizing z;
* A start that ended on its own beats one that a limit stopped, whatever their objectives.
   rank = 0;
   rank$(fit.modelstat = 1 or fit.modelstat = 2 or fit.modelstat = 7) = 1;
   rank$(rank = 1 and fit.solvestat <> 2 and fit.solvestat <> 3) = 2;
   better = 0;
   better$(rank > rankBest or (rank = rankBest and rank > 0 and z.l < zBest)) = 1;
   if(ord(t) = 1,
      put_utility 'log' / 'Start 1 of ' starts:0:0 ' (the typed start): objective ' z.l:0:8 ', model status ' fit.modelstat:0:0 ', ' fit.iterusd:0:0 ' iterations';
   else
      put_utility 'log' / 'Start ' ord(t):0:0 ' of ' starts:0:0 ': objective ' z.l:0:8 ', model status ' fit.modelstat:0:0 ', ' fit.iterusd:0:0 ' iterations';
   );
   if(better,
      zBest = z.l;
      startBest = ord(t);
      rankBest = rank;
      statusBest = fit.modelstat;
      cBest(e) = cn.l(e);
      kBest(e) = kn.l(e);
      c4Best = c4n.l;
   );
);
abort$(startBest = 0) 'No start ended with a solution: see the listing MaxwellOut.lst';

$ontext
The best start once more within the limits as typed, where they allow what the further starts
kept out (negative coefficients), for at most 100 iterations. What it finds is kept where it
lowers the objective by more than the data can tell apart (the residual variance: the objective
over the residuals less the coefficients); it then runs to its end. Otherwise the best start
stands: a coefficient moved below zero would buy less than the noise in the data.
$offtext
Scalars
   zResult      'objective of the result',
   statusResult 'its model status',
   resolution   'the smallest change of the objective the data can tell apart';
zResult = zBest;
statusResult = statusBest;
resolution = zBest/max(1, 2*card(j) - 2*card(e) - 1);
cn.lo(e) = cnLo(e);
kn.lo(e) = knLo(e);
c4n.lo = c4nLo;
cn.l(e) = cBest(e);
kn.l(e) = kBest(e);
c4n.l = c4Best;
if(starts > 1,
   fit.iterlim = 100;
   solve fit using nlp minimizing z;
   fit.iterlim = 2E9;
   if(z.l < zBest - resolution,
      solve fit using nlp minimizing z;
      zResult = z.l;
      statusResult = fit.modelstat;
   else
      if(z.l < zBest,
         put_utility 'log' / 'Within the limits as typed the objective falls by less than the data can tell apart: the best start stands';
      );
      cn.l(e) = cBest(e);
      kn.l(e) = kBest(e);
      c4n.l = c4Best;
      z.l = zBest;
   );
);
if(statusResult = 1 or statusResult = 2,
   put_utility 'log' / 'Starts: ' starts:0:0 ' ran, start ' startBest:0:0 ' won with objective ' zResult:0:8 ', model status ' statusResult:0:0 ' (an optimum)';
else
   put_utility 'log' / 'Starts: ' starts:0:0 ' ran, start ' startBest:0:0 ' won with objective ' zResult:0:8 ', model status ' statusResult:0:0 ' (no verified optimum: see MaxwellOut.lst)';
);

* The fitted coefficients in their units, and the model's stiffness and damping.
Parameters
   c(e)    'fitted spring [Nm/rad]',
   c4      'fitted parallel spring [Nm/rad]',
   k(e)    'fitted damper [Nms/rad]',
   Sfit(j) 'model stiffness [Nm/rad]',
   Dfit(j) 'model damping [Nms/rad]';
c(e) = cn.l(e)*cs;
c4 = c4n.l*cs;
k(e) = kn.l(e)*ks;
Sfit(j) = c4 + sum(e, c(e)*sqr(w(j)*k(e))/(sqr(c(e)) + sqr(w(j)*k(e))));
Dfit(j) = sum(e, sqr(c(e))*k(e)/(sqr(c(e)) + sqr(w(j)*k(e))));
display 'Starts: how many ran and which one won (1 = the typed start)', starts, startBest;
display 'The result: its model status and objective', statusResult, zResult;

* Scientific notation with 13 significant digits, as narrow as the number; no small number is
* written as 0.
File results / 'output2.dat' /;
results.nr = 2;
results.nz = 0;
put results;
loop(e, put c(e):0:12 /;);
put c4:0:12 /;
loop(e, put k(e):0:12 /;);
putclose results;

File curves / 'fitted.dat' /;
curves.nr = 2;
curves.nz = 0;
put curves;
loop(j, put f(j):0:10, ' ', S(j):0:10, ' ', Sfit(j):0:10, ' ', D(j):0:10, ' ', Dfit(j):0:10 /;);
putclose curves;
