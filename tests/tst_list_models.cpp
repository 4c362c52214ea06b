// How a push reaches the project list's model: which rows it notifies, and the widest text a
// card never cuts, measured as the card's own text measures it.
#include "hub_app.h"
#include "list_models.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A row list written as one letter a row: the letter is the project, an upper-case letter the
// same project with another size text.
std::vector<ProjectRow> rows_of(const QString& letters) {
    std::vector<ProjectRow> rows;
    for (const QChar letter : letters) {
        const std::string name(1, letter.toLower().toLatin1());
        rows.push_back({"./" + name + ".tarv", "14/11/2023 22:13", name,
                        letter.isUpper() ? "2.0 KB" : "412 B"});
    }
    return rows;
}

// A row that counts how often rows are compared, to see what a push looks at.
struct CountedRow {
    std::string name;
    std::string text;
    inline static int comparisons = 0;
    bool operator==(const CountedRow& other) const {
        ++comparisons;
        return name == other.name && text == other.text;
    }
};

std::vector<RowRole<CountedRow>> counted_roles() {
    return {{"name", [](const CountedRow& r) { return QVariant(QString::fromStdString(r.name)); }},
            {"text", [](const CountedRow& r) { return QVariant(QString::fromStdString(r.text)); }}};
}

std::vector<CountedRow> counted_rows(int count) {
    std::vector<CountedRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({"row " + std::to_string(i), "text"});
    return rows;
}

// What a push told the views, one entry a signal: "+first-last", "-first-last", "~row".
struct Notices {
    explicit Notices(QAbstractItemModel* model) {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                         [this](const QModelIndex&, int first, int last) {
                             log << QStringLiteral("+%1-%2").arg(first).arg(last);
                         });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
                         [this](const QModelIndex&, int first, int last) {
                             log << QStringLiteral("-%1-%2").arg(first).arg(last);
                         });
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             QCOMPARE(from, to);
                             log << QStringLiteral("~%1").arg(from.row());
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, model,
                         [this] { log << QStringLiteral("reset"); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, model,
                         [this] { log << QStringLiteral("layout"); });
    }
    QStringList log;
};

} // namespace

class TestListModels : public QObject {
    Q_OBJECT

    QQmlEngine engine_;

    [[nodiscard]] std::unique_ptr<ProjectListModel> new_model() {
        return std::unique_ptr<ProjectListModel>(new_project_list_model(nullptr));
    }

    // The font a card draws its modified and size texts in.
    [[nodiscard]] QFont caption_font() {
        const auto card = card_for({"./a.tarv", "14/11/2023 22:13", "a", "412 B"});
        auto* text =
            card ? card->findChild<QQuickItem*>(QStringLiteral("ProjectModified")) : nullptr;
        return text ? text->property("font").value<QFont>() : QFont();
    }

    // The widest of the card's two never-cut texts, as the card measures them.
    [[nodiscard]] static int widest_of(QQuickItem* card) {
        int widest = 0;
        for (const char* name : {"ProjectModified", "ProjectSize"}) {
            auto* text = card->findChild<QQuickItem*>(QLatin1String(name));
            if (text)
                widest = std::max(widest, int(std::ceil(text->implicitWidth())));
        }
        return widest;
    }

    // A card showing the row, as the list makes it.
    [[nodiscard]] std::unique_ptr<QQuickItem> card_for(const ProjectRow& row) {
        QQmlComponent component(&engine_,
                                QUrl(QStringLiteral("qrc:/Hub/ui/projects/ProjectCard.qml")));
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{"path", QString::fromStdString(row.path)},
             {"modifiedText", QString::fromStdString(row.modified_text)},
             {"displayName", QString::fromStdString(row.display_name)},
             {"sizeText", QString::fromStdString(row.size_text)}}));
        if (!made)
            qWarning() << component.errors();
        return std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem*>(made.release()));
    }

private slots:
    void initTestCase() {
        register_fonts(std::filesystem::path(HUB_SOURCE_DIR) / "fonts");
        engine_.addImportPath(QStringLiteral("qrc:/"));
    }

    void push_notifies_only_what_changed_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("equal rows") << "abcde"
                                    << "abcde" << QStringList{};
        QTest::newRow("one text changed") << "abcde"
                                          << "abCde" << QStringList{"~2"};
        QTest::newRow("deleted in the middle") << "abcde"
                                               << "abde" << QStringList{"-2-2"};
        QTest::newRow("deleted first") << "abcde"
                                       << "bcde" << QStringList{"-0-0"};
        QTest::newRow("deleted last") << "abcde"
                                      << "abcd" << QStringList{"-4-4"};
        QTest::newRow("run deleted") << "abcdef"
                                     << "af" << QStringList{"-1-4"};
        QTest::newRow("created in the middle") << "abde"
                                               << "abcde" << QStringList{"+2-2"};
        QTest::newRow("created first") << "bcde"
                                       << "abcde" << QStringList{"+0-0"};
        QTest::newRow("created last") << "abcd"
                                      << "abcde" << QStringList{"+4-4"};
        QTest::newRow("deleted beside changed rows") << "abcde"
                                                     << "Abde" << QStringList{"~0", "-2-2"};
        QTest::newRow("created before a changed row") << "abde"
                                                      << "abcDe" << QStringList{"+2-2", "~3"};
        QTest::newRow("first rows") << ""
                                    << "abc" << QStringList{"+0-2"};
        QTest::newRow("last rows") << "abc"
                                   << "" << QStringList{"-0-2"};
        // Anything else is the same rows replaced in place, with the count changed at the end.
        QTest::newRow("two runs deleted") << "abcde"
                                          << "ace" << QStringList{"~1", "~2", "-3-4"};
        QTest::newRow("other rows") << "abc"
                                    << "xy" << QStringList{"~0", "~1", "-2-2"};
        QTest::newRow("moved") << "abc"
                               << "cab" << QStringList{"~0", "~1", "~2"};
    }

    void push_notifies_only_what_changed() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, notices);
        const auto model = new_model();
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->set_rows(rows_of(before));
        QSignalSpy count(model.get(), &RowModelBase::countChanged);
        QSignalSpy reshaped(model.get(), &RowModelBase::rowsReshaped);
        Notices seen(model.get());
        model->set_rows(rows_of(after));
        QCOMPARE(seen.log, notices);
        QCOMPARE(count.size(), before.size() == after.size() ? 0 : 1);
        // Any change of a card can move what lies under the pointer, and is told once.
        QCOMPARE(reshaped.size(), notices.isEmpty() ? 0 : 1);
        QCOMPARE(model->rows(), rows_of(after));
        const QHash<int, QByteArray> roles = model->roleNames();
        for (int row = 0; row < model->rowCount(); ++row)
            QCOMPARE(model->data(model->index(row), roles.key("sizeText")).toString(),
                     QString::fromStdString(rows_of(after)[std::size_t(row)].size_text));
    }

    void only_an_installation_step_keeps_the_versions_in_shape_data() {
        QTest::addColumn<QString>("before"); // the state of version 12.4: see version_row
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("reshaped");
        QTest::newRow("the same state") << "downloading 40"
                                        << "downloading 40" << false;
        QTest::newRow("a download step") << "downloading 40"
                                         << "downloading 45" << false;
        QTest::newRow("from downloading to installing") << "downloading 100"
                                                        << "installing" << false;
        QTest::newRow("Instalar becomes the progress box") << "idle"
                                                           << "downloading 0" << true;
        QTest::newRow("the progress box becomes Desinstalar") << "installing"
                                                              << "installed" << true;
        QTest::newRow("Desinstalar becomes Instalar") << "installed"
                                                      << "idle" << true;
        QTest::newRow("uninstalled while it installs") << "installed downloading 40"
                                                       << "downloading 45" << true;
        QTest::newRow("another size to download") << "idle"
                                                  << "idle 80 MB" << true;
    }

    // An installation's steps fill the progress box further and change its texts, and nothing
    // else of the card: they leave what lies under the pointer in place, unlike anything that
    // puts another button, or another text, on a card.
    void only_an_installation_step_keeps_the_versions_in_shape() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, reshaped);
        const auto version_rows = [](const QString& state) {
            HubData data;
            const QStringList words = state.split(u' ');
            if (words.contains("installed"))
                mark_installed(data, "12.4");
            if (words.contains("downloading") || words.contains("installing")) {
                begin_install(data, "12.4");
                if (words.contains("installing"))
                    set_installing(data, "12.4");
                else
                    set_install_progress(data, "12.4", words.last().toFloat() / 100);
            }
            if (words.contains("MB"))
                data.download_sizes["12.4"] = "80 MB";
            return build_version_model(data);
        };
        const std::unique_ptr<VersionListModel> model(new_version_list_model(nullptr));
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->set_rows(version_rows(before));
        QSignalSpy shaped(model.get(), &RowModelBase::rowsReshaped);
        model->set_rows(version_rows(after));
        QCOMPARE(model->rows(), version_rows(after));
        QCOMPARE(shaped.size(), reshaped ? 1 : 0);
    }

    // What a version card shows in its action's place: "Desinstalar" for an installed version
    // whatever its state says, "Instalar" for the exact state "idle" alone, else the progress
    // box. A push that changes it tells the card so.
    void the_action_names_what_the_card_shows_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("action");
        QTest::newRow("installed") << true << "idle"
                                   << "uninstall";
        QTest::newRow("installed while downloading") << true << "downloading"
                                                     << "uninstall";
        QTest::newRow("idle") << false << "idle"
                              << "install";
        QTest::newRow("downloading") << false << "downloading"
                                     << "progress";
        QTest::newRow("installing") << false << "installing"
                                    << "progress";
        QTest::newRow("capital Idle") << false << "Idle"
                                      << "progress";
        QTest::newRow("idle with a trailing blank") << false << "idle "
                                                    << "progress";
        QTest::newRow("empty state") << false << ""
                                     << "progress";
    }
    void the_action_names_what_the_card_shows() {
        QFETCH(bool, installed);
        QFETCH(QString, state);
        QFETCH(QString, action);
        const std::unique_ptr<VersionListModel> model(new_version_list_model(nullptr));
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const int role = model->roleNames().key("action", -1);
        QVERIFY(role >= 0);
        VersionRow row;
        row.version = "12.4";
        model->set_rows(std::vector{row});
        QCOMPARE(model->data(model->index(0), role).toString(), QStringLiteral("install"));

        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        row.installed = installed;
        row.install_state = state.toStdString();
        model->set_rows(std::vector{row});
        QCOMPARE(model->data(model->index(0), role).toString(), action);
        const bool told =
            !changed.isEmpty() && changed.first().at(2).value<QList<int>>().contains(role);
        QCOMPARE(told, action != QStringLiteral("install"));
    }

    // Handed the rows it holds, a model knows them without looking at one, however many; handed
    // other rows, even equal ones, it compares them. Either way the views hear only of changes.
    void the_same_rows_again_are_not_compared_data() {
        QTest::addColumn<QString>("handed");
        QTest::addColumn<bool>("compared");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("the same rows") << "same" << false << QStringList{};
        QTest::newRow("equal rows") << "equal" << true << QStringList{};
        QTest::newRow("one row changed") << "changed" << true << QStringList{"~500"};
    }
    void the_same_rows_again_are_not_compared() {
        QFETCH(QString, handed);
        QFETCH(bool, compared);
        QFETCH(QStringList, notices);
        RowListModel<CountedRow> model(counted_roles(), nullptr);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const SharedRows<CountedRow> shown(counted_rows(1000));
        model.set_rows(shown);
        SharedRows<CountedRow> next = shown;
        if (handed != "same") {
            std::vector<CountedRow> rows = shown.get();
            if (handed == "changed")
                rows[500].text = "other text";
            next = std::move(rows);
        }
        Notices seen(&model);
        QSignalSpy count(&model, &RowModelBase::countChanged);
        CountedRow::comparisons = 0;
        model.set_rows(next);
        QCOMPARE(CountedRow::comparisons > 0, compared);
        QCOMPARE(seen.log, notices);
        QCOMPARE(count.size(), 0);
        QCOMPARE(model.rows(), next.get());
    }

    // The model's width is what the card's own never-cut texts ask for, rounded up the same way.
    void widest_caption_matches_the_card_data() {
        QTest::addColumn<QString>("modified");
        QTest::addColumn<QString>("size");
        QTest::newRow("date") << "14/11/2023 22:13"
                              << "412 B";
        QTest::newRow("wide size") << "---"
                                   << "1023.9 MB";
        QTest::newRow("both empty") << ""
                                    << "";
        QTest::newRow("accents") << "Ação, pão e maçã às 22:13"
                                 << "0 B";
        QTest::newRow("long") << QString(255, QLatin1Char('W')) << "9.9 GB";
        QTest::newRow("symbols") << "%&@#…—“”"
                                 << "1 B";
    }

    void widest_caption_matches_the_card() {
        QFETCH(QString, modified);
        QFETCH(QString, size);
        const ProjectRow row{"./a.tarv", modified.toStdString(), "a", size.toStdString()};
        const auto model = new_model();
        QVERIFY(model->setProperty("captionFont", caption_font()));
        model->set_rows({row});
        const auto card = card_for(row);
        QVERIFY(card);
        int widest = 0;
        for (const char* name : {"ProjectModified", "ProjectSize"}) {
            auto* text = card->findChild<QQuickItem*>(QLatin1String(name));
            QVERIFY(text);
            widest = std::max(widest, int(std::ceil(text->implicitWidth())));
        }
        QCOMPARE(model->widest_caption_width(), widest);
        QCOMPARE(card->property("minimumWidth").toReal(), 32.0 + std::max(160, widest));
    }

    // Kept over all rows through pushes: the widest text far down the list counts, and the
    // width falls back when its row goes.
    void widest_caption_follows_the_rows() {
        const auto model = new_model();
        QVERIFY(model->setProperty("captionFont", caption_font()));
        QSignalSpy changed(model.get(), SIGNAL(widestCaptionWidthChanged()));
        std::vector<ProjectRow> rows = rows_of(QStringLiteral("abcdefghij"));
        model->set_rows(rows);
        const int narrow = model->widest_caption_width();
        QVERIFY(narrow > 0);
        QCOMPARE(changed.size(), 1);

        rows.push_back({"./z.tarv", std::string(200, 'M'), "z", "1 B"});
        model->set_rows(rows);
        const int wide = model->widest_caption_width();
        QVERIFY(wide > 4 * narrow);
        QCOMPARE(changed.size(), 2);

        // Equal rows, and rows of the same widths, change nothing.
        model->set_rows(rows);
        rows[3].size_text = "413 B";
        model->set_rows(rows);
        QCOMPARE(changed.size(), 2);

        // Two rows as wide: the width stays until both have gone.
        rows.insert(rows.begin() + 2, {"./y.tarv", std::string(200, 'M'), "y", "1 B"});
        model->set_rows(rows);
        rows.pop_back();
        model->set_rows(rows);
        QCOMPARE(model->widest_caption_width(), wide);
        rows[2].modified_text = "14/11/2023 22:13";
        model->set_rows(rows);
        QCOMPARE(model->widest_caption_width(), narrow);
        QCOMPARE(changed.size(), 3);

        model->set_rows({});
        QCOMPARE(model->widest_caption_width(), 0);
    }

    // Nothing is measured before the view hands the model a font; each new font measures every
    // row again, so the width a row takes away when it goes is the one it brought.
    void captions_are_measured_in_the_font_handed_over() {
        const ProjectRow narrow{"./a.tarv", "14/11/2023 22:13", "a", "412 B"};
        const ProjectRow wide{"./b.tarv", std::string(60, 'M'), "b", "1 B"};
        const auto model = new_model();
        QSignalSpy changed(model.get(), SIGNAL(widestCaptionWidthChanged()));
        model->set_rows({narrow, wide});
        QCOMPARE(model->widest_caption_width(), 0);
        QCOMPARE(changed.size(), 0);

        const QFont font = caption_font();
        QVERIFY(model->setProperty("captionFont", font));
        const auto wide_card = card_for(wide);
        const auto narrow_card = card_for(narrow);
        QVERIFY(wide_card && narrow_card);
        QCOMPARE(model->widest_caption_width(), widest_of(wide_card.get()));
        QCOMPARE(changed.size(), 1);
        QVERIFY(model->setProperty("captionFont", font));
        QCOMPARE(changed.size(), 1);

        // The cards drawn larger: the model follows the font, not the theme's size.
        QFont larger = font;
        larger.setPixelSize(font.pixelSize() * 2);
        QVERIFY(model->setProperty("captionFont", larger));
        for (QQuickItem* card : {wide_card.get(), narrow_card.get()})
            for (const char* name : {"ProjectModified", "ProjectSize"})
                card->findChild<QQuickItem*>(QLatin1String(name))->setProperty("font", larger);
        QCOMPARE(model->widest_caption_width(), widest_of(wide_card.get()));
        QCOMPARE(changed.size(), 2);

        model->set_rows({narrow});
        QCOMPARE(model->widest_caption_width(), widest_of(narrow_card.get()));
        model->set_rows({});
        QCOMPARE(model->widest_caption_width(), 0);
    }

    // The list hands the model its font again whenever the binding is evaluated anew: the font the
    // model measures in already changes nothing and says nothing; another one is measured in and
    // announced, once.
    void the_same_caption_font_again_changes_nothing() {
        const auto model = new_model();
        model->set_rows({{"./a.tarv", "14/11/2023 22:13", "a", "412 B"},
                         {"./b.tarv", std::string(60, 'M'), "b", "1 B"}});
        const QFont font = caption_font();
        QVERIFY(model->setProperty("captionFont", font));
        const int width = model->widest_caption_width();
        QVERIFY(width > 0);
        QSignalSpy font_changed(model.get(), SIGNAL(captionFontChanged()));
        QSignalSpy width_changed(model.get(), SIGNAL(widestCaptionWidthChanged()));

        QVERIFY(model->setProperty("captionFont", QFont(font)));
        QCOMPARE(font_changed.size(), 0);
        QCOMPARE(width_changed.size(), 0);
        QCOMPARE(model->widest_caption_width(), width);

        QFont larger = font;
        larger.setPixelSize(font.pixelSize() * 2);
        for (int handed = 0; handed < 2; ++handed)
            QVERIFY(model->setProperty("captionFont", larger));
        QCOMPARE(font_changed.size(), 1);
        QCOMPARE(width_changed.size(), 1);
        QVERIFY(model->widest_caption_width() > width);
        QCOMPARE(model->property("captionFont").value<QFont>(), larger);
    }

    // The project list hands the model the font its cards draw the captions in, so the model
    // measures as the cards do.
    void the_list_hands_the_model_its_caption_font() {
        const auto model = new_model();
        const ProjectRow row{"./a.tarv", "Ação, pão e maçã às 22:13", "a", "0 B"};
        model->set_rows({row});
        QQmlComponent component(&engine_,
                                QUrl(QStringLiteral("qrc:/Hub/ui/projects/ProjectList.qml")));
        std::unique_ptr<QObject> list(component.createWithInitialProperties(
            {{"model", QVariant::fromValue<QObject*>(model.get())},
             {"width", 600},
             {"height", 400}}));
        QVERIFY2(list, qPrintable(component.errorString()));
        QCOMPARE(model->property("captionFont").value<QFont>(), caption_font());
        const auto card = card_for(row);
        QVERIFY(card);
        QCOMPARE(model->widest_caption_width(), widest_of(card.get()));
    }
};

QTEST_MAIN(TestListModels)

#include "tst_list_models.moc"
