/*
 * Builds ReplyShaper closures that turn the pedal's whole answer into a Reply with one fault. The
 * fault is either a delay until a number of polls, a split into parts, a truncation, one replaced
 * line, or no reply at all.
 */
#include "pedal_sim/reply_faults.h"

namespace sim::faults {

ReplyShaper late(int polls)
{
    return [polls](const QByteArray &answer) { return Reply::whole(answer, polls); };
}

ReplyShaper splitAt(std::vector<int> offsets)
{
    return [offsets](const QByteArray &answer) {
        Reply reply;
        int from = 0;
        for (const int offset : offsets) {
            // Each part runs from the previous offset up to this one, so offsets {3, 5} on
            // "abcdefg" give "abc", then "de", and the push after the loop adds "fg".
            reply.parts.push_back(answer.mid(from, offset - from));
            from = offset;
        }
        reply.parts.push_back(answer.mid(from));
        return reply;
    };
}

ReplyShaper cutTo(int length)
{
    return [length](const QByteArray &answer) { return Reply::whole(answer.left(length)); };
}

ReplyShaper replaceLine(int line, QByteArray text)
{
    return [line, text](const QByteArray &answer) {
        QList<QByteArray> lines = answer.split('\n');
        // The last element is what follows the final line end.
        if (line >= 0 && line + 1 < lines.size())
            lines[line] = text + '\r';
        return Reply::whole(lines.join('\n'));
    };
}

ReplyShaper noReply()
{
    return [](const QByteArray &) { return std::optional<Reply>(); };
}

}  // namespace sim::faults
