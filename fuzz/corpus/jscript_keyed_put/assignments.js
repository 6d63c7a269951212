Map.Script("KEY") = 5;
o.Params(1, "x") = f(a)(b); // c(d) = e
var s = "a.b(c) = d"; /* x.y(z) = 1 */
var r = /a(b)=c/g, t = `x${o.p(1) = 2}`;
if (a) o.Value(i + (j)) = [1, 2]; else q.w() = 3
