/*
 * Turns a list database result code into a sentence for the operator; a code without a wording of
 * its own falls to the default branch, which shows its number.
 */
#include "lists/ListDbFailure.h"

#include "outside/listdb/ListDbCodes.h"

std::string ListDbFailureReason(int result)
{
    switch (result) {
    case kListDbDiskFull:
        return "The disk is full.";
    case kListDbFull:
        return "The list has reached the largest size a list file can have (2 GB, about 4,000,000 contacts).";
    case kListDbReadOnly:
        return "The list file cannot be written.";
    case kListDbLocked:
        return "The list file is in use by another program.";
    default:
        return "List database error " + std::to_string(result) + ".";
    }
}
