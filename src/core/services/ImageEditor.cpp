/*
 * Hands out the installed image editor, or a fallback that names no program and whose links refuse
 * to start one.
 */
#include "core/services/ImageEditor.h"

#include "core/AppError.h"
#include "core/services/Services.h"

namespace {

class NoLink final : public ImageEditorLink
{
public:
    void edit(const QString &program, int, const QString &, const QString &) override
    {
        // Raising tells the caller at once that no editing began, so it does not wait for a
        // pictureSaved signal.
        throw AppError(53, QStringLiteral("File not found: %1").arg(program));
    }
    bool isEditing(int) const override { return false; }
    QString workingFile(int) const override { return {}; }
};

class NoImageEditor final : public ImageEditor
{
public:
    QString program() const override { return {}; }
    std::unique_ptr<ImageEditorLink> openLink() override { return std::make_unique<NoLink>(); }
};

NoImageEditor g_none;

} // namespace

ImageEditor &imageEditor()
{
    return ServiceSlots::currentOr<ImageEditor>(g_none);
}
