#pragma once

// The names both ends of the community cloud speak: the scripts the editor
// calls, their query keys, and the replies it reads. The editor's client and
// the community server take them from here, so the two cannot drift apart.
namespace CloudProtocol {
inline constexpr char CheckUserScript[] = "checkuser.php";
inline constexpr char CreateUserScript[] = "checkuserexists.php";
inline constexpr char UploadScript[] = "vx_upload.php";
inline constexpr char ListingScript[] = "vx_listplists.php";
inline constexpr char DownloadRegistrationScript[] = "vx_downloadreg.php";
// Shared files are served below this folder: files/<patchID>/CSParameterOrder.plist.
inline constexpr char FilesFolder[] = "files";

inline constexpr char UserNameKey[] = "userName";
inline constexpr char PinCodeKey[] = "pinCode";
inline constexpr char EmailKey[] = "emailAddr";
inline constexpr char UploaderKey[] = "user";
inline constexpr char PluginKey[] = "plugin";
inline constexpr char CommentsKey[] = "comments";
inline constexpr char PatchIdKey[] = "patchID";

// The user named in an upload when nobody is logged in.
inline constexpr char NobodyLoggedIn[] = "NOONEHERE";
// The form field that carries an uploaded file.
inline constexpr char UploadFieldName[] = "userfile";
// The one reply that accepts a user name and PIN.
inline constexpr char LoginAccepted[] = "\nOK\n";
} // namespace CloudProtocol
