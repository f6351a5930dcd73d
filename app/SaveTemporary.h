#pragma once
#include <QString>

// A temporary the program itself makes beside a file it saves, named "<file>.quorix-save-" and six
// letters or digits: a mark no file of the user's carries. Its maker holds a lock on it while the
// save runs, so a marked temporary nobody holds was left by a save that was ended before its
// rename. Only such a temporary is ever removed, never a file for the shape of its name.
class SaveTemporary
{
public:
    static const QString Mark;

    SaveTemporary() = default;
    ~SaveTemporary(); // a temporary that did not replace its file goes
    SaveTemporary(const SaveTemporary &) = delete;
    SaveTemporary &operator=(const SaveTemporary &) = delete;

    // Makes a new, locked temporary beside `target`, with the target's permissions when it
    // exists and its file system takes them; 0 or an errno value.
    int Create(const QString &target);
    int Handle() const { return m_fd; }
    const QString &Path() const { return m_path; }
    // Renames the temporary over the target and syncs the folder; 0 or an errno value. Without
    // `replace` a file of the target's name is never replaced (EEXIST).
    int Commit(bool replace = true);

    // QSettings writes through a temporary of Qt's own (open as `fd`), named only by Qt's shape:
    // it is locked and given a marked name too, so that a kill before Qt renames it leaves a
    // temporary the program knows as its own. Returns the marked name (empty when the folder
    // takes no second name); the caller removes it with Unmark once Qt is done.
    static QString MarkForeign(const QString &target, int fd);
    static void Unmark(const QString &marked);

    // Removes what saves of `target` that were ended left beside it: marked temporaries nobody
    // holds, and a temporary of Qt's that is the same file as one of them. Looked for once per
    // file and run, as only a program that ended leaves them.
    static void RemoveLeftovers(const QString &target);
    // RemoveLeftovers for every file of `folder` named "*<suffix>" that has a marked temporary:
    // in the program's own folders, where an ended save may have been of a file never made.
    static void RemoveLeftoversIn(const QString &folder, const QString &suffix);
    // The file a save of `path` replaces: a symbolic link's target (through every link of a
    // chain, whether or not the target is there yet), as QSaveFile wrote.
    static QString SavedPath(const QString &path);

private:
    int m_fd = -1;
    QString m_path;
    QString m_target;
};
