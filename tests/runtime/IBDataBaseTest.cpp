// window.IBDataBase on an SQLite file: a script creates a table, inserts and selects rows,
// walks the records and takes them as HTML rows; failures are script errors with the
// driver's message.
#include "RuntimeFixture.h"

#include "docmodel/TObjectParam.h"
#include "platform/text/Cp1251.h"
#include "runtime/TIBDataBase.h"

#include <QSqlDatabase>

using IBDataBaseTest = RuntimeFixture;

// The rows come back ordered by people, so '<Ока> & Co' with 7 is record 1 and Тверь with 400000
// is record 2. Setting RecNo to 2 before the reads makes FieldByName answer from the second one.
TEST_F(IBDataBaseTest, AScriptCreatesInsertsSelectsAndTakesHtmlRows)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) GTEST_SKIP() << "no SQLite driver";
    const std::string dbFile = path(QStringLiteral("городa.db")).toStdString();
    RunSession &run = open({{"Main", "",
                             "var db = window.IBDataBase;\r\n"
                             "db.Connect(\"" + dbFile + "\", \"\");\r\n"
                             "db.SQL(\"create table towns (name text, people integer)\");\r\n"
                             "db.SQL(\"insert into towns values ('Тверь', 400000), ('<Ока> & Co', 7)\");\r\n"
                             "db.SQL(\"select name, people from towns order by people\");\r\n"
                             "db.RecNo = 2;\r\n"
                             "Document.Params.Value(1) = db.RecordCount + \"|\" + db.FieldByName(\"name\", 0) + \"|\" + db.FieldByName(\"people\", 0);\r\n"
                             "Document.Params.Value(2) = db.GetHTMLRows(1, 0, 0);\r\n"
                             "db.Disconnect();"}});
    run.run();
    // The text after << is built only when the check fails, so errors[0] is read only when there
    // is one.
    ASSERT_TRUE(errors.empty()) << cp1251::toUtf8(errors[0].description);
    EXPECT_EQ(cp1251::toUtf8(run.document()->values()->GetValue(1)), "2|Тверь|400000");
    // GetHTMLRows starts at its first argument and not at RecNo, so record 1 is in the result
    // although RecNo is 2. A last row of 0 takes the rows up to the end, and markup characters in
    // a field come out escaped.
    EXPECT_EQ(cp1251::toUtf8(run.document()->values()->GetValue(2)),
              "<tr><td>&lt;Ока&gt; &amp; Co</td><td>7</td></tr>\r\n"
              "<tr><td>Тверь</td><td>400000</td></tr>\r\n");
}

TEST_F(IBDataBaseTest, RowsHeaderAndRangeAreClamped)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) GTEST_SKIP() << "no SQLite driver";
    auto *db = new TIBDataBase();
    QString error;
    ASSERT_TRUE(db->Connect(path(QStringLiteral("rows.db")), QStringLiteral("DRIVER=QSQLITE"), error)) << error.toStdString();
    // The second column's name holds a '<', so the header cells are checked for escaping too.
    ASSERT_TRUE(db->SQL(QStringLiteral("create table t (a integer, \"b<\" text)"), error));
    ASSERT_TRUE(db->SQL(QStringLiteral("insert into t values (1, 'x'), (2, 'y'), (3, 'z')"), error));
    ASSERT_TRUE(db->SQL(QStringLiteral("select * from t order by a"), error));
    EXPECT_EQ(db->RecordCount(), 3);
    // Rows 2 to 9 are asked of a set of 3, so the range ends at row 3. The third argument, 1, puts
    // the header row in front.
    EXPECT_EQ(db->GetHTMLRows(2, 9, 1),
              QStringLiteral("<tr><th>a</th><th>b&lt;</th></tr>\r\n<tr><td>2</td><td>y</td></tr>\r\n"
                             "<tr><td>3</td><td>z</td></tr>\r\n"));
    // A first row after the last one gives an empty string, not an error.
    EXPECT_EQ(db->GetHTMLRows(3, 2, 0), QString());
    // A record number past the end is cut to the record count, here from 99 to 3.
    db->setRecNo(99);
    EXPECT_EQ(db->RecNo(), 3);
    // A statement without rows empties the result set.
    ASSERT_TRUE(db->SQL(QStringLiteral("delete from t"), error));
    EXPECT_EQ(db->RecordCount(), 0);
    // Records count from 1, so 0 says that there is no current record.
    EXPECT_EQ(db->RecNo(), 0);
    db->Release();
}

TEST_F(IBDataBaseTest, FailuresAreScriptErrorsWithTheDriversMessage)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) GTEST_SKIP() << "no SQLite driver";
    const std::string dbFile = path(QStringLiteral("e.db")).toStdString();
    RunSession &run = open({{"Bad", "", "window.IBDataBase.Connect(\"" + dbFile + "\", \"\");\r\nwindow.IBDataBase.SQL(\"selec nothing\");"},
                            {"NoDriver", "", "window.IBDataBase.Connect(\"x\", \"DRIVER=QNOSUCH\");"},
                            {"Caught", "", "try { window.IBDataBase.SQL(\"select * from missing\"); } catch (e) { Document.Params.Value(1) = \"caught\"; }"}});
    // This call adds nothing to errors; the two entries counted below come from the runFunction
    // calls, in the order of those calls.
    run.run();
    EXPECT_FALSE(run.runFunction("Bad"));
    EXPECT_FALSE(run.runFunction("NoDriver"));
    EXPECT_TRUE(run.runFunction("Caught"));
    // Caught leaves no entry: an error that the script catches itself is not reported, and
    // runFunction returns true for it.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].function, "Bad");
    EXPECT_NE(errors[0].description.find("syntax error"), std::string::npos) << errors[0].description;
    EXPECT_NE(cp1251::toUtf8(errors[1].description).find("QNOSUCH"), std::string::npos);
    EXPECT_EQ(run.document()->values()->GetValue(1), "caught");
}
