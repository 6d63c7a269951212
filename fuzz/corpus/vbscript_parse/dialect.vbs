Option Explicit
x = "a" &hi & &h10& & &O17
If x => 1 And x =< 9 Or x >< 2 Then y = 1 Else y = 2 End If
If True Then Const k = -3 ^ 2
If False Then
  Sub Hidden() Stop End Sub
End If
Function F(Property) F = Property End Function
Class Property
  Public [rem]
  Property Get P() P = Me.rem End Property
End Class
z = (F)(1) : Call ((F)) (2) : o.rem = 3
Dim x, y, z
