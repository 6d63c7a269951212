editor.Script("ROVIVUVOR") = true;
editor.Script("CODEEDITOR") = true;
editor.Script("FORMEDITOR") = true;
editor.Script("SCRIPTTYPE") = "xumap";
editor.Script("DEBUGER") = "@RUNTIME_CLASS@";
editor.Script("ADDFUNCTION") = "Main(){var menus = window.Menus;\r\nvar menu = menus.Menu(\"Main_menu\");\r\nif (menu.Count == 0) {\r\nmenu.Insert(0, \"Map\", \"Карта\", \"\", \"\");\r\nmenu.Items(0).Insert(0, \"Hello\", \"Приветствие\", \"\", \"Hello\");\r\n}\r\nmenus.SetMainMenu(\"Main_menu\");\r\nwindow.Paint();}";
editor.Script("ADDFUNCTION") = "Hello(){window.alert(\"Приложение XUM работает: \" + Document.Pages.Count + \" стр.\");}";
