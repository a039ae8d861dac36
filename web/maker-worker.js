// The maker's worker (the page runs two, one per core): a picture's facts
// and thumbnail, a picture prepared as the show stores it (the browser
// decodes, turns upright, scales and encodes; the module keeps the date
// taken and stores the entry), and, in the first worker, the show itself
// written in catalogue order over its base. The module is the binder's C++.
'use strict';

let module = null;
const ready = SsaverMakerModule().then((m) => { module = m; });

// What the picture's header says: its kind by content, its orientation and
// date taken (EXIF lies in the first 64 KB of a JPEG).
async function facts(file) {
  const head = new Uint8Array(await file.slice(0, 128 * 1024).arrayBuffer());
  return module.pictureFacts(head);
}

// A small picture for the list, decoded straight to its width (the height
// keeps the aspect): no full-size bitmap is kept.
async function thumbnail(file, width) {
  const bitmap = await createImageBitmap(file, { imageOrientation: 'from-image',
    resizeWidth: width, resizeQuality: 'medium' });
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  canvas.getContext('2d').drawImage(bitmap, 0, 0);
  bitmap.close();
  return canvas.convertToBlob({ type: 'image/jpeg', quality: 0.8 });
}

// Pixels as a baseline JPEG at quality 90 in sRGB; transparency over black,
// as the binder composites it.
async function encode(bitmap) {
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const ctx = canvas.getContext('2d', { alpha: false, colorSpace: 'srgb' });
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, bitmap.width, bitmap.height);
  ctx.drawImage(bitmap, 0, 0);
  const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 });
  return new Uint8Array(await blob.arrayBuffer());
}

function failed(reply) {
  if (reply.error !== undefined) throw new Error(reply.error);
  return reply;
}

// The picture's bytes as the show stores them: a JPEG as it is when fitting
// is off, or when it fits the box, is upright and has no colour profile
// (then without metadata but its date); anything else decoded upright, scaled into the box when
// larger, and encoded as JPEG with only its date kept. A JPEG whose header
// gives its size is decoded once, straight to the fitted size.
async function prepare(job) {
  const bytes = new Uint8Array(await job.file.arrayBuffer());
  const info = module.pictureFacts(bytes);
  const jpeg = info.kind === 'JPEG';
  if (jpeg && !job.fit) return stored(job, bytes, bytes, false);
  const blob = new Blob([bytes]);
  const turned = info.orientation >= 5 && info.orientation <= 8;
  const fitted = (width, height) => (job.fit
    ? module.fittedSize(width, height, job.fit.width, job.fit.height) : { width, height });
  try {
    if (jpeg && info.width > 0) {
      const width = turned ? info.height : info.width, height = turned ? info.width : info.height;
      const target = fitted(width, height);
      const scaled = target.width !== width || target.height !== height;
      // A profile's colours are made sRGB by the browser's decoding, as
      // the binder converts them; one of sRGB is converted to itself.
      if (!scaled && info.orientation === 1 && !info.icc) {
        return stored(job, bytes, failed(module.keepOnlyDateTaken(bytes, info.takenAt)).bytes, false);
      }
      const picture = await createImageBitmap(blob, { imageOrientation: 'from-image',
        resizeWidth: target.width, resizeHeight: target.height, resizeQuality: 'high' });
      return stored(job, bytes, await encoded(picture, info), scaled);
    }
    const bitmap = await createImageBitmap(blob, { imageOrientation: 'from-image' });
    const target = fitted(bitmap.width, bitmap.height);
    const scaled = target.width !== bitmap.width || target.height !== bitmap.height;
    let picture = bitmap;
    if (scaled) {
      picture = await createImageBitmap(bitmap, { resizeWidth: target.width,
        resizeHeight: target.height, resizeQuality: 'high' });
      bitmap.close();
    }
    return stored(job, bytes, await encoded(picture, info), scaled);
  } catch (e) {
    if (e instanceof DOMException) return { skipped: 'the browser cannot decode it' };
    throw e;
  }
}

// The picture encoded, with the source's date taken; the bitmap is let go.
async function encoded(picture, info) {
  const jpeg = await encode(picture);
  picture.close();
  return failed(module.keepOnlyDateTaken(jpeg, info.takenAt)).bytes;
}

function stored(job, source, bytes, scaled) {
  const entry = failed(module.storeEntry(job.name, bytes));
  return { flags: entry.flags, stored: entry.stored, uncompressedSize: entry.uncompressedSize,
    scaled, bytesIn: source.length };
}

onmessage = async (event) => {
  await ready;
  const job = event.data;
  let reply;
  const transfer = [];
  try {
    if (job.type === 'rows') {
      reply = { rows: module.settingRows() };
    } else if (job.type === 'parse') {
      reply = module.parseSetting(job.name, job.text);
    } else if (job.type === 'check') {
      reply = module.checkSettings(job.settings);
    } else if (job.type === 'facts') {
      reply = await facts(job.file);
      // Kinds every current browser decodes are shown by the page itself;
      // of the others (HEIF, TIFF) a small decode tells whether this one can.
      if (reply.kind !== '' && !['JPEG', 'PNG', 'WebP', 'AVIF'].includes(reply.kind)) {
        try {
          reply.thumbnail = await thumbnail(job.file, 128);
        } catch (e) {
          reply.undecodable = true;
        }
      }
    } else if (job.type === 'thumbnail') {
      try {
        reply = { thumbnail: await thumbnail(job.file, 128) };
      } catch (e) {
        reply = { undecodable: true };
      }
    } else if (job.type === 'names') {
      reply = { names: failed(module.entryNames(job.names, job.converted)) };
    } else if (job.type === 'password') {
      module.setPassword(job.text);
      reply = {};
    } else if (job.type === 'prepare') {
      reply = await prepare(job);
      if (reply.stored) transfer.push(reply.stored.buffer);
    } else if (job.type === 'begin') {
      const base = new Uint8Array(await job.base.arrayBuffer());
      module.FS.writeFile('/base', base);
      reply = module.beginShow('/base', job.settings);
      module.FS.unlink('/base');
      if (reply.error === undefined) reply.bytes = module.takeOutput();
    } else if (job.type === 'add') {
      reply = module.addStored(job.name, job.flags, job.stored, job.uncompressedSize);
      if (reply.error === undefined) reply.bytes = module.takeOutput();
    } else if (job.type === 'finish') {
      reply = module.finishShow();
      if (reply.error === undefined) reply.bytes = module.takeOutput();
    }
  } catch (e) {
    reply = { error: String(e && e.message ? e.message : e) };
  }
  if (reply.bytes) transfer.push(reply.bytes.buffer);
  reply.id = job.id;
  postMessage(reply, transfer);
};
