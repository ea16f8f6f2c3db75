* Transshipment through a small network, written the way converted textbook models are: the
* links are a set of tuples, sources and sinks are subsets read as conditions, declarations
* end at the next declaration, and the last statement needs no ';'.
Set n 'nodes' / s, a, b, t /
Set src(n) / s /, snk(n) / t /
Alias (n, m)
Set arc(n,m) 'links' / s.a, s.b, a.b, a.t, b.t /

Table cost(n,m) 'per unit'
      a   b   t
  s   2   5
  a       1   6
  b           1
Table cap(n,m)
      a   b   t
  s   4  10
  a       3   2
  b          10 ;

Parameter supply(n) / s 6 /, demand(n) / t 6 /

Positive Variable f(n,m) 'flow'
Variable z
Equation outflow(n), balance(n), total ;

outflow(n)$src(n).. sum(arc(n,m), f(n,m)) =e= supply(n) ;
balance(n)$(not src(n))..
   sum(arc(m,n), f(m,n)) - sum(m$arc(n,m), f(n,m)) =e= demand(n)$snk(n) ;
total.. z =e= sum(arc(n,m), cost(n,m) * f(n,m)) ;

f.up(n,m)$arc(n,m) = cap(n,m) ;
f.fx(n,m)$(not arc(n,m)) = 0 ;

Model net / all / ;
solve net using lp minimazing z ;

Set used(n,m) 'links that carry flow' ;
used(n,m) = yes$(f.l(n,m) > 1e-6) ;
display used, z.l
