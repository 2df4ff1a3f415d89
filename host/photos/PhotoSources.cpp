/*
 * Merges what the container readers collected into the final fields. The order of the offers is
 * the order of preference, and it differs by field: XMP leads for descriptive text and keywords,
 * Exif for what the camera recorded. Moving a line between the loops therefore changes which
 * source is preferred.
 */
#include "PhotoSources.h"

void MergePhotoSources(PhotoSources& sources, DocumentFields& fields)
{
    DocumentFields& exif = sources.exif;
    DocumentFields& xmp = sources.xmp;
    DocumentFields& iptc = sources.iptc;
    // The container's header tells the size the pixels really have.
    Offer(fields.width, sources.containerWidth);
    // Width and height are offered again in the last loop, from the metadata, for containers that
    // gave no size.
    Offer(fields.height, sources.containerHeight);
    for (DocumentFields* source : {&xmp, &exif, &iptc}) {
        Offer(fields.title, source->title);
        Offer(fields.creator, source->creator);
        Offer(fields.summary, source->summary);
        Offer(fields.rating, source->rating);
    }
    // Windows' own keywords tag comes last: it is written beside the others.
    for (DocumentFields* source : {&xmp, &iptc, &exif}) Offer(fields.keywords, source->keywords);
    Offer(fields.comment, sources.jpegComment);
    for (DocumentFields* source : {&exif, &xmp, &iptc}) {
        Offer(fields.comment, source->comment);
        Offer(fields.copyright, source->copyright);
        Offer(fields.date, source->date);
        Offer(fields.cameraMake, source->cameraMake);
        Offer(fields.cameraModel, source->cameraModel);
        Offer(fields.lensModel, source->lensModel);
        Offer(fields.orientation, source->orientation);
        Offer(fields.width, source->width);
        Offer(fields.height, source->height);
        // Both coordinates are taken from one source under a single flag, so a latitude is never
        // paired with another source's longitude.
        if (!fields.hasLocation && source->hasLocation) {
            fields.hasLocation = true;
            fields.latitude = source->latitude;
            fields.longitude = source->longitude;
        }
    }
}
