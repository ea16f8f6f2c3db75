Set i / a, b, c, d /, k / x, y, z /
Set s(i) / b, d /, t(i)
Set arc(i,k) / a.(x,y), (b,c).z /, used(i,k)
Parameter p(i,k) / (a,d).x 2, b.(y,z) 5 /
Scalar v;
t(i) = s(i+1) or sameas(i, 'a');
t(i)$(ord(i) = 4) = yes;
used(i,k) = arc(i,k) and not s(i);
v = sum(arc(i,k), p(i,k)) + card(used) + sum(i$(not t(i)), ord(i));
loop(i, v = v + sum(used(i,k), 1));
display used, t, v
