#pragma once

// The CAD automation object model the drawing workers drive: an application with its
// documents, a document with its model space, dimension styles, layout and plot, and the
// entities of model space. It mirrors the AutoCAD automation model the workers were written
// against (the operation names are AutoCAD's), and it holds no type of any backend: the
// embedded engine (src/cad/engine) implements it, and another backend could be added beside.
//
// Every failing call throws cad::Error; the calling run's failure path takes over.
// Objects are handed out as shared pointers and are used on the thread that got them.
//
// A drawing run:
//     cad::CadSession s;
//     try {
//         cad::open_cad_template(s, {QStringLiteral("kevra/c - COPY.dxf"), 8, 3, 4});
//         s.doc->SetActiveDimStyle(s.doc->DimStyles().Item(QStringLiteral("qv1-30")));
//         cad::play(sketch, s); // the drawing record computed before (cad/sketch.h)
//         cad::cad_scaling(s.model_space, 30, cad::point_variant(0, 0, 0));
//         cad::finish_cad_drawing(s, output_path);
//         return true;
//     } catch (const std::exception&) {
//         cad::abort_cad_drawing(s);
//         return false;
//     }

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace cad {

// The one error type of every failing CAD call. code() tells a few failures apart for callers
// that report them differently; most are General.
class Error : public std::runtime_error {
public:
    enum class Code {
        General,
        TemplateMissing, // the template file does not exist
        OpenFailed,      // the file exists but could not be read as a drawing
        NoDocument,      // opening the drawing gave no document
        NotFound,        // a named layer, block or dimension style is missing
        Unsupported,     // the property or method does not apply to this entity
        Erased,          // the entity was deleted or its document closed
        WriteFailed,     // the drawing or plot file could not be written
        Quit,            // the application has quit
    };
    explicit Error(const QString& message, Code code = Code::General)
        : std::runtime_error(message.toStdString()), message_(message), code_(code) {}
    const QString& message() const { return message_; }
    Code code() const { return code_; }

private:
    QString message_;
    Code code_;
};

// The point variant: three doubles x, y, z, made from any three numbers.
struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

template <class X, class Y, class Z> Point point_variant(X x, Y y, Z z) {
    return Point{static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
}

// From a triple [x, y, z], as the drawing code carries points.
inline Point point_variant(const std::array<double, 3>& p) {
    return Point{p[0], p[1], p[2]};
}

// A flat points variant for a polyline: x1, y1, z1, x2, y2, z2, ...
using PointsVariant = std::vector<double>;

// Lays the points out as x, y, z per point.
PointsVariant points_variant(const std::vector<Point>& points);

class Entity;
class ModelSpace;
class Document;
class Application;
using EntityPtr = std::shared_ptr<Entity>;
using ModelSpacePtr = std::shared_ptr<ModelSpace>;
using DocumentPtr = std::shared_ptr<Document>;
using ApplicationPtr = std::shared_ptr<Application>;

// An entity of model space (or of a block definition, read only through its reference).
// Properties that do not apply to the entity's kind throw Error (Code::Unsupported).
class Entity {
public:
    virtual ~Entity() = default;

    // "AcDbLine", "AcDbCircle", "AcDbArc", "AcDbEllipse", "AcDbText", "AcDbMText",
    // "AcDbPolyline", "AcDbAlignedDimension", "AcDbRotatedDimension", "AcDbBlockReference",
    // and "AcDbSolid", "AcDbPoint" for what a drawing file may bring.
    virtual QString EntityName() const = 0;
    // Non-zero for every drawn entity; unique within its document.
    virtual long long ObjectID() const = 0;

    virtual QString Layer() const = 0;
    // Fails (Code::NotFound) for a layer the drawing does not have.
    virtual void SetLayer(const QString& layer) = 0;
    // Colour index: 0 by block, 256 by layer (the default), 1..255 a colour.
    virtual int Color() const = 0;
    virtual void SetColor(int color_index) = 0;

    // Text height of a dimension; also the height of a text or multi-line text.
    virtual double TextHeight() const = 0;
    virtual void SetTextHeight(double height) = 0;
    // Height of a text or multi-line text.
    virtual double Height() const = 0;
    virtual void SetHeight(double height) = 0;
    // Content of a text or multi-line text; for a dimension the override text ("" = measured).
    virtual QString TextString() const = 0;
    virtual void SetTextString(const QString& text) = 0;
    // Start and end angle of an arc or ellipse, radians, counter-clockwise.
    virtual double StartAngle() const = 0;
    virtual void SetStartAngle(double radians) = 0;
    virtual double EndAngle() const = 0;
    virtual void SetEndAngle(double radians) = 0;
    // The measured value of a dimension.
    virtual double Measurement() const = 0;
    // Of a dimension's style: the factor the measured length is shown multiplied by (DIMLFAC)
    // and the decimals it is shown with (DIMDEC).
    virtual double LinearScaleFactor() const = 0;
    virtual int PrimaryUnitsPrecision() const = 0;

    // Block name of a block reference.
    virtual QString Name() const = 0;

    // Scales the entity about the base point: points, radii, text heights, insertion scales
    // and dimension geometry. A dimension keeps its text height and arrow size (they are
    // sizes on paper, from its style or SetTextHeight), and a style's linear factor keeps it
    // showing the full-size length after the drawing is shrunk to the sheet.
    virtual void ScaleEntity(const Point& base, double factor) = 0;
    // Block reference only: adds the block's entities, transformed by the reference, to model
    // space, one level deep; the reference stays. Returns the new entities.
    virtual std::vector<EntityPtr> Explode() = 0;
    // Removes the entity from its drawing; later calls on it fail (Code::Erased).
    virtual void Delete() = 0;
};

class ModelSpace {
public:
    virtual ~ModelSpace() = default;

    virtual int Count() const = 0;
    virtual EntityPtr Item(int index) const = 0;
    // The entities in drawing order, as they are at the call: entities added, exploded or
    // deleted while a caller walks this list do not change it (a deleted one fails when used).
    virtual std::vector<EntityPtr> Entities() const = 0;

    virtual EntityPtr AddLine(const Point& p1, const Point& p2) = 0;
    virtual EntityPtr AddCircle(const Point& center, double radius) = 0;
    // Counter-clockwise from the start to the end angle, radians.
    virtual EntityPtr AddArc(const Point& center, double radius, double start_angle,
                             double end_angle) = 0;
    // Full ellipse; set StartAngle and EndAngle for a part of it.
    virtual EntityPtr AddEllipse(const Point& center, const Point& major_axis, double ratio) = 0;
    // Multi-line text at the point (top left); width 0 means no wrapping. Height from the
    // active text style until SetHeight.
    virtual EntityPtr AddMText(const Point& point, double width, const QString& text) = 0;
    // Single-line text with its insertion point and height.
    virtual EntityPtr AddText(const QString& text, const Point& point, double height) = 0;
    // Dimensions in the document's active dimension style.
    virtual EntityPtr AddDimAligned(const Point& p1, const Point& p2,
                                    const Point& text_position) = 0;
    virtual EntityPtr AddDimRotated(const Point& p1, const Point& p2, const Point& dim_line_point,
                                    double rotation) = 0;
    // Open polyline through the vertices of the flat array (at least two points).
    virtual EntityPtr AddPolyline(const PointsVariant& points) = 0;
    // Fails (Code::NotFound) for a block the drawing does not have.
    virtual EntityPtr InsertBlock(const Point& point, const QString& block_name, double x_scale,
                                  double y_scale, double z_scale, double rotation) = 0;
};

class DimStyle {
public:
    virtual ~DimStyle() = default;
    virtual QString Name() const = 0;
};
using DimStylePtr = std::shared_ptr<DimStyle>;

class DimStyleCollection {
public:
    virtual ~DimStyleCollection() = default;
    virtual int Count() const = 0;
    // Fails (Code::NotFound) for a missing style.
    virtual DimStylePtr Item(const QString& name) const = 0;
};

// The page set-up of a plot: AutoCAD's names and values.
class Layout {
public:
    virtual ~Layout() = default;
    virtual void SetConfigName(const QString& name) = 0; // "DWG To PDF.pc3"
    virtual void SetStyleSheet(const QString& name) = 0; // "monochrome.ctb": all black
    virtual void SetPlotWithLineweights(bool on) = 0;
    virtual void SetPlotRotation(int rotation) = 0; // 0..3: 0, 90, 180, 270 degrees
    virtual void SetPlotType(int type) = 0;         // 1 extents, 2 limits
    virtual void SetCenterPlot(bool on) = 0;
};

class Plotter {
public:
    virtual ~Plotter() = default;
    // Writes the drawing as a PDF to the absolute path; true when the plot was made. The
    // embedded engine writes the whole file before it returns.
    virtual bool PlotToFile(const QString& path) = 0;
};

class Document {
public:
    virtual ~Document() = default;
    virtual QString Name() const = 0;
    // The absolute path the document was opened from or last saved to.
    virtual QString FullName() const = 0;

    virtual ModelSpacePtr ModelSpace() = 0;
    virtual DimStyleCollection& DimStyles() = 0;
    virtual DimStylePtr ActiveDimStyle() const = 0;
    virtual void SetActiveDimStyle(const DimStylePtr& style) = 0;
    // true: all viewports; false: the active one.
    virtual void Regen(bool all_viewports) = 0;
    // The command line; the engine knows "Z\nE\n" (zoom extents) and refuses others.
    virtual void SendCommand(const QString& command) = 0;
    // Writes the drawing to the absolute path in the default format. Fails (WriteFailed)
    // when it cannot be written, leaving no partial file; refuses the file the document was
    // opened from, so a template is never written.
    virtual void SaveAs(const QString& path) = 0;
    virtual void Close() = 0;
    virtual void Close(bool save_changes) = 0;
    virtual bool IsOpen() const = 0;

    virtual Layout& ActiveLayout() = 0;
    virtual Plotter& Plot() = 0;
};

class DocumentCollection {
public:
    virtual ~DocumentCollection() = default;
    virtual int Count() const = 0;
    virtual DocumentPtr Item(int index) const = 0;
    // Opens the drawing at the absolute path as a new document; the file is not written.
    virtual DocumentPtr Open(const QString& path) = 0;
};

class Application {
public:
    virtual ~Application() = default;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual DocumentCollection& Documents() = 0;
    // Ends the application; later calls on it fail (Code::Quit).
    virtual void Quit() = 0;
    // The factor the workers scale their fixed waits by: 1 for an external program that needs
    // time to start, open and regenerate; 0 for the embedded engine.
    virtual double Pacing() const = 0;
};

// The running application of this process if there is one (started_here false), else a newly
// started one (started_here true). Throws Error when none can be started. Each call gives the
// caller its own connection: when the run that started the application quits it while
// another run is attached, that run finishes its drawing on it undisturbed.
struct Attached {
    ApplicationPtr app;
    bool started_here = false;
};
Attached attach_or_start();
// Always starts a new application (the open-result workers).
ApplicationPtr start_application();

// ---------------------------------------------------------------------------------------------
// The operations the drawing workers share.

// What one drawing run holds of the CAD application. open_cad_template fills it step by step,
// so that abort_cad_drawing can clean up whatever the run got before a failure.
struct CadSession {
    ApplicationPtr app;
    bool started_here = false;
    DocumentPtr doc;
    ModelSpacePtr model_space;
};

// Sleeps seconds scaled by the application's pacing (no wait when app is null or pacing 0).
void cad_wait(const ApplicationPtr& app, double seconds);

struct TemplateOptions {
    // Relative to the working folder, e.g. "kevra/c - COPY.dxf".
    QString template_path;
    double wait_after_visible = 8.0; // after making the application visible
    double wait_before_open = 3.0;   // before opening the template
    double wait_after_open = 4.0;    // after opening the template
};

// Attach or start, make visible, wait, open the template (absolute path against the working
// folder, native separators) as a new document, wait, take its model space. Fills session as
// it goes; throws Error on any failure (Code::TemplateMissing when the file is absent).
void open_cad_template(CadSession& session, const TemplateOptions& options);

struct FinishOptions {
    bool zoom_extents = true; // send "Z\nE\n" before saving
    double wait_before_zoom = 0.5;
    double wait_after_zoom = 0.5;
    double wait_after_save = 0.5;
    double wait_after_close = 0.0;
    double wait_before_close = 0.0;
};

// The drawing templates below the working folder.
const QStringList& template_paths(); // "kevra/c - COPY.dxf", "kevra/c-tb.dxf", "kevra/fig.dxf"
// True when the path (relative to the working folder or absolute) is one of the templates.
bool is_template_path(const QString& path);
// True when the path lies in the template folder kevra of the working folder (a template or any
// other file there), symbolic links and ".." followed as far as the path exists. The drawing
// tabs refuse such a path in their save dialogs.
bool in_template_folder(const QString& path);

// The text a dimension shows: its measured value times its style's linear factor with the
// style's decimals, standing for "<>" in an override text, or the override text alone.
QString dimension_value_text(const Entity& dimension);
// Every dimension of model space gets the text it shows as its explicit text, so a viewer
// that ignores the style's linear factor still shows the full-size length.
void write_dimension_texts(ModelSpace& model_space);

// Zoom (optional), write the dimension texts, SaveAs the output path (made absolute against the
// working folder), close the document, quit the application if the run started it. Refuses an
// output path that is a template (is_template_path) or the document's own template file. Throws
// Error; a failure after the save leaves the saved drawing. after_save, when given, runs right
// after the save (the stage diagram plots its PDF there).
void finish_cad_drawing(CadSession& session, const QString& output_path,
                        const FinishOptions& options = FinishOptions{});
void finish_cad_drawing(CadSession& session, const QString& output_path,
                        const FinishOptions& options, const std::function<void()>& after_save);

// The failure path: closes the run's document without saving if it is open, quits the
// application if the run started it, ignores every failure of these steps. Never throws.
void abort_cad_drawing(CadSession& session) noexcept;

// Scales every entity of model space with a non-zero object id by 1 / scale_factor about
// the base point.
void cad_scaling(ModelSpace& model_space, double scale_factor, const Point& base_point);
void cad_scaling(const ModelSpacePtr& model_space, double scale_factor, const Point& base_point);

// Explodes every reference to the block in model space (one level), then deletes those
// references: a frame or marker block breaks up into plain entities of the drawing.
void explode_and_delete(Document& doc, const QString& block_name);

// Every single-line or multi-line text of the document's model space whose content contains
// find_text (case-sensitive) gets replace_text as its whole content. Never throws: an entity
// that cannot be read is skipped and logged on the named logger, and the pass goes on.
void replace_text_in_cad(Document& doc, const QString& find_text, const QString& replace_text,
                         const QString& logger_name = QStringLiteral("module"));
void replace_text_in_cad(const DocumentPtr& doc, const QString& find_text,
                         const QString& replace_text,
                         const QString& logger_name = QStringLiteral("module"));

// Recognising the file a plot writes. The embedded engine writes the whole PDF before
// PlotToFile returns, so a poll that asks for a modification time after the call would never
// see it: take a stamp before the plot and ask whether the file is new against it.
struct FileStamp {
    bool exists = false;
    qint64 size = -1;
    qint64 modified_ms = 0; // modification time, ms since the epoch
    quint64 inode = 0;
};
FileStamp file_stamp(const QString& path);
// True when the file exists now and did not before, or was replaced or rewritten since the
// stamp (other file, modification time or size).
bool is_new_file(const QString& path, const FileStamp& before);

} // namespace cad
