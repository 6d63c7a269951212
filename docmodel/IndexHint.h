// Finding an element's index in a list of the comm network quickly.
#pragma once

// An index into a list that remembers where the item was found last: positions change only
// when the list changes, so the remembered one is nearly always right and is checked first.
template <class List, class Item>
int indexWithHint(const List &list, const Item *item, int &hint)
{
    if (!item) return -1;
    if (list.at(hint) == item) return hint;
    hint = list.indexOf(item);
    return hint;
}
