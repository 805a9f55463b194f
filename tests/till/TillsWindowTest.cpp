// The manager's list of tills against a real server: what the tills' hellos
// stored is what the window shows, and F5 reads it again.

#include "WindowFixture.h"
#include "dataset/ClientDataSet.h"
#include "pos/TFrmTills.h"
#include "widgets/DataGrid.h"

#include "TillSyncCall.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class TillsWindow : public WindowFixture {
protected:
    TillsWindow() : WindowFixture("till_tests") {}

    void hello(const QString& till, int pending, int refused, bool uploaded) {
        data->cn->call(
            QLatin1String(shopdesk::till::kHelloRoute),
            {{u"till"_s, till}, {u"pending"_s, pending}, {u"refused"_s, refused}, {u"uploaded"_s, uploaded}});
    }
    // Each row as the window shows it, and as the server stored it, in the
    // same form: till, cashier, pending, refused, last upload (or "-").
    static QStringList shown(platform::ClientDataSet& d) {
        QStringList out;
        for (d.first(); !d.eof(); d.next()) {
            const QVariant upload = d.value(u"LastUpload"_s);
            out << u"%1 %2 %3 %4 %5"_s.arg(d.value(u"SYJ"_s).toString(), d.value(u"UserName"_s).toString())
                       .arg(d.value(u"Pending"_s).toInt())
                       .arg(d.value(u"Refused"_s).toInt())
                       .arg(upload.isNull() ? u"-"_s : u"上传"_s);
        }
        return out;
    }
    QStringList stored() {
        QStringList out;
        const std::string rows = server->scalarAsServer(
            "001",
            "select group_concat(SYJ || ' ' || UserName || ' ' || Pending || ' ' || Refused || ' ' || "
            "(case when LastUpload is null then '-' else '上传' end), '|') from (select * from Pos_Till order by SYJ)");
        return QString::fromStdString(rows).split(u'|');
    }
};

TEST_F(TillsWindow, ShowsWhatTheTillsReportedAndRefreshesOnF5) {
    hello(u"1号机"_s, 3, 1, false);
    hello(u"2号机"_s, 0, 0, true);
    TFrmTills window;
    window.Refresh();
    EXPECT_EQ(shown(*window.cdsTills), stored());
    EXPECT_EQ(shown(*window.cdsTills), (QStringList{u"1号机 系统管理员 3 1 -"_s, u"2号机 系统管理员 0 0 上传"_s}));
    QStringList titles;
    for (int i = 0; i < window.DBGrid1->gridColumnCount(); ++i) titles << window.DBGrid1->column(i).title;
    EXPECT_EQ(titles, (QStringList{u"收银机"_s, u"最后联系"_s, u"收银员"_s, u"待上传"_s, u"被拒"_s, u"最后上传"_s}));
    EXPECT_FALSE(window.cdsTills->value(u"LastSeen"_s).isNull());

    // the first till sends its sales; the open window shows it after F5
    hello(u"1号机"_s, 0, 1, true);
    window.show();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_F5);
    EXPECT_EQ(shown(*window.cdsTills), stored());
    EXPECT_EQ(shown(*window.cdsTills).first(), u"1号机 系统管理员 0 1 上传"_s);
}

}  // namespace
