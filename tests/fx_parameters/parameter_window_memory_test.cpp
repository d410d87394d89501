// Qt's own switch for reading how much its pixmap cache holds.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>

#include "fx_parameters/parameter_window_fixture.h"

namespace {

// What a showing could leave behind: objects under the window or anywhere in
// the application, and drawings in the application's pixmap cache, where the
// style keeps what it drew of each drop-down list (24 of them here).
struct Remains {
    qsizetype windowObjects;
    qsizetype applicationObjects;
    int pixmapCacheMB;

    bool operator==(const Remains &other) const
    {
        return windowObjects == other.windowObjects && applicationObjects == other.applicationObjects &&
               pixmapCacheMB == other.pixmapCacheMB;
    }
};

void PrintTo(const Remains &remains, std::ostream *out)
{
    *out << remains.windowObjects << " objects under the window, " << remains.applicationObjects
         << " in the application, " << remains.pixmapCacheMB << " MB of pixmaps (rounded up)";
}

class ParameterWindowMemoryTest : public ParameterWindowTest {
protected:
    // An effect click by the user, the window painted, the log emptied.
    void clickTheLargestEffect()
    {
        showEffect(Synthesis, QStringLiteral("Guitar Synth"));
        app->formPrint->ui->btnClear->click();
        QCoreApplication::processEvents();
    }

    Remains remains()
    {
        qsizetype objects = qApp->findChildren<QObject *>().size();
        for (const QWidget *top : QApplication::topLevelWidgets())
            objects += 1 + top->findChildren<QObject *>().size();
        // Counted in megabytes: 200 showings that left their arrows behind would make several.
        return {window().findChildren<QObject *>().size(), objects, QPixmapCache::totalUsed()};
    }
};

TEST_F(ParameterWindowMemoryTest, TwoHundredEffectClicksLeaveWhatOneDid)
{
    clickTheLargestEffect();
    ASSERT_TRUE(window().isVisible());
    ASSERT_TRUE(window().AssignBoxes[23]);
    const Remains afterOne = remains();

    for (int i = 0; i < 200; ++i)
        clickTheLargestEffect();

    EXPECT_EQ(remains(), afterOne);
}

}  // namespace
