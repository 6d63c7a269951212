Option Explicit
Dim a, b(3), c()
Const K = &H1F, D = #1/2/2003#
ReDim Preserve c(2, 5)
Sub Main(ByVal x, ByRef y)
  If x > 1 And Not y Then
    Call Map.Script("KEY", 1)
  ElseIf x = 2 Then y = "a""b" & x _
      & Mid(y, 1, 2) Else y = Empty
  End If
  For i = 1 To 10 Step 2: a = a + i ^ 2 Mod 3 \ 1: Next
  For Each v In b: Exit For: Next
  Do While a < 100: a = a * 2: Loop
  Select Case a
    Case 1, 2: b(0) = -a
    Case Else: Set o = Nothing
  End Select
  With Map: .Value(1) = 3: End With
  On Error Resume Next
End Sub
Function F(n) ' comment
  F = n <> 0 Or n >= 1.5E+3 Eqv True : Rem another
End Function
Class Point
  Private px
  Public Property Get X(): X = px: End Property
  Public Property Let X(v): px = v: End Property
End Class
