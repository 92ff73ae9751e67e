#pragma once

#include <QObject>

namespace tavrine {

class HomeListModel;

// The hands-free highlight of the home list: next and previous move it over the song rows of
// the shown list (sections and instructions are passed over), starting before the first song.
// A new list starts before its first song again.
class PedalHighlight : public QObject {
    Q_OBJECT
public:
    explicit PedalHighlight(HomeListModel& model, QObject* parent = nullptr);

    // The highlighted row, -1 before the first song.
    qint64 row() const;
    // Moves to the next or previous song row; stays where it is at either end.
    void next();
    void previous();
    // Puts the highlight on `row` when it is a song (the song a performance came back from),
    // so that the next press goes on from there.
    void placeAt(qint64 row);
    // The row a pedal opens: the highlighted song, else the first song of the list; -1 when
    // the list holds no song.
    qint64 rowToOpen() const;

Q_SIGNALS:
    void rowChanged(qint64 row);

private:
    bool isSong(qint64 row) const;
    void moveTo(qint64 row);

    HomeListModel& m_model;
};

} // namespace tavrine
